// --query, --lookup and --list: reading is safe beside a running program, whose saves replace
// phonelis whole by a rename (only in a folder that cannot be written is it rewritten in place).
#include <ostream>

#include "interchange/command_files.h"
#include "interchange/commands.h"
#include "interchange/interchange_commands.h"
#include "interchange/listing.h"
#include "platform/phone_numbers.h"

int RunRead(const InterchangeRequest& r, const std::string& dir, const RegionChoice& region, std::ostream& out,
            Report& report) {
  DirectoryTable table;
  if (!LoadPhonebook(dir, table, false, report)) return kExitFailed;
  if (r.command == InterchangeCommand::kList) {
    out << ListText(table);
    return 0;
  }
  const bool query = r.command == InterchangeCommand::kQuery;
  const std::vector<int> matches = query ? QueryMatches(table, r.target) : LookupMatches(table, r.target, region);
  if (query) {
    // The text is the caller's: shown as every outside text is.
    if (matches.empty())
      out << "dlv13: no entry matches \"" << Shown(r.target) << "\"\n";
    else
      out << "dlv13: " << matches.size() << (matches.size() == 1 ? " entry matches" : " entries match") << " \""
          << Shown(r.target) << "\"\n";
  }
  for (const int i : matches) out << QueryLine(table.At(i));
  return matches.empty() ? kExitNoMatch : 0;
}
