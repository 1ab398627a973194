#pragma once
// Whole files and folders for the interchange commands, with the system's reason on failure.
#include <string>
#include <vector>

// The file's bytes; false with `error` ("Permission denied", "not a regular file", "larger than
// 64 MB") otherwise. A FIFO or a device is refused rather than waited on.
bool ReadWholeFile(const std::string& path, std::string& data, std::string& error);
bool IsDirectory(const std::string& path);
// The names of the regular files in `dir` ending in `suffix`, sorted.
bool ListFiles(const std::string& dir, const std::string& suffix, std::vector<std::string>& names, std::string& error);
bool MakeDirectory(const std::string& dir, std::string& error);  // an existing folder is fine
bool RemoveFile(const std::string& path, std::string& error);
