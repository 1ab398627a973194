#!/usr/bin/env python3
"""Writes src/numbering/area_code_zones.h: the time zones of every North American area code,
from libphonenumber's time-zone data (Debian's python3-phonenumbers). An area code whose numbers
lie in several zones lists them all; the dialer shows a callee's time only where they agree.

    scripts/area-code-zones.py > src/numbering/area_code_zones.h
"""
import phonenumbers
from phonenumbers.tzdata import TIMEZONE_DATA

zones = {}
for prefix, names in TIMEZONE_DATA.items():
    # "1" and three digits, or longer prefixes within one area code.
    if prefix.startswith("1") and len(prefix) >= 4:
        zones.setdefault(prefix[1:4], set()).update(names)

print(f"""#pragma once
// The time zones of North American area codes, one code a line, as libphonenumber
// {phonenumbers.__version__} maps them (made by scripts/area-code-zones.py; run it again for newer data).
// A code whose numbers lie in more than one zone lists every one, separated by blanks.
#include <array>
#include <string_view>

struct AreaCodeZones {{
  std::string_view code;   // three digits
  std::string_view zones;  // names in the system's time-zone database
}};

inline constexpr std::array<AreaCodeZones, {len(zones)}> kAreaCodeZones = {{{{""")
for code in sorted(zones):
    print(f'    {{"{code}", "{" ".join(sorted(zones[code]))}"}},')
print("}};")
