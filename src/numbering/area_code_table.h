#pragma once
// The built-in area-code list, one region a line in the order the finder shows it. Entries of one
// state or province stand together; the text before " (" names the state or province.
#include <array>
#include <cstddef>
#include <string_view>

struct AreaCode {
  std::string_view region;  // at most kAreaRegionWidth characters
  std::string_view code;    // three digits
};

inline constexpr std::size_t kAreaRegionWidth = 43;

inline constexpr std::array<AreaCode, 143> kAreaCodes = {{
    {"ALABAMA (Birmingham, Mobile, Huntsville)",    "205"},
    {"ALASKA (Fairbanks, Anchorage)",               "907"},
    {"ALBERTA (Edmonton, Calgary)",                 "403"},
    {"ARIZONA (Phoenix, Tucson, Mesa)",             "602"},
    {"ARKANSAS (Little Rock, Fort Smith)",          "501"},
    {"BERMUDA",                                     "809"},
    {"BRITISH COLUMBIA (Vancouver)",                "604"},
    {"CALIFORNIA (Anaheim)",                        "714"},
    {"CALIFORNIA (Bakersfield, Santa Barbara)",     "805"},
    {"CALIFORNIA (Beverly Hills, Long Beach)",      "310"},
    {"CALIFORNIA (Burbank)",                        "818"},
    {"CALIFORNIA (Corona)",                         "909"},
    {"CALIFORNIA (Fresno)",                         "209"},
    {"CALIFORNIA (Los Angeles)",                    "213"},
    {"CALIFORNIA (Oakland)",                        "510"},
    {"CALIFORNIA (Sacramento)",                     "916"},
    {"CALIFORNIA (San Diego)",                      "619"},
    {"CALIFORNIA (San Francisco)",                  "415"},
    {"CALIFORNIA (San Jose)",                       "408"},
    {"CALIFORNIA (Santa Rosa)",                     "707"},
    {"CARIBBEAN ISLANDS",                           "809"},
    {"COLORADO (Aspen, Aurora, Denver)",            "303"},
    {"COLORADO (Colorado Springs, Pueblo)",         "719"},
    {"CONNECTICUT (Bridgeport, Hartford)",          "203"},
    {"DELAWARE (Wilmington)",                       "302"},
    {"FLORIDA (Daytona, Jacksonville,Tallahassee)", "904"},
    {"FLORIDA (Fort Lauderdale, Key West, Miami)",  "305"},
    {"FLORIDA (Fort Myers, Tampa, St Petersburg)",  "813"},
    {"FLORIDA (Palm Beach, Orlando)",               "407"},
    {"GEORGIA (Athens)",                            "706"},
    {"GEORGIA (Atlanta, Columbus)",                 "404"},
    {"GEORGIA (Macon, Savannah)",                   "912"},
    {"HAWAII (Honolulu, Hilo)",                     "808"},
    {"IDAHO (Boise)",                               "208"},
    {"ILLINOIS (Alton, Mt Vernon)",                 "618"},
    {"ILLINOIS (Aurora, Elgin, Waukegan)",          "708"},
    {"ILLINOIS (Bloomington, Peoria)",              "309"},
    {"ILLINOIS (Champaign, Springfield)",           "217"},
    {"ILLINOIS (Chicago)",                          "312"},
    {"ILLINOIS (La Salle, Rockford)",               "815"},
    {"INDIANA (Bloomington, Evansville,Vincennes)", "812"},
    {"INDIANA (Gary, Hammond, South Bend)",         "219"},
    {"INDIANA (Indianapolis, Kokomo)",              "317"},
    {"IOWA (Ames, Des Moines)",                     "515"},
    {"IOWA (Burlington, Davenport,Dubuque,Keokuk)", "319"},
    {"IOWA (Council Bluffs, Sioux City)",           "712"},
    {"KANSAS (Emporia, Wichita)",                   "316"},
    {"KANSAS (Kansas City, Salina, Topeka)",        "913"},
    {"KENTUCKY (Middletown, Louisville)",           "502"},
    {"KENTUCKY (Inez, Covington, Lexington)",       "606"},
    {"LOUISIANA (Baton Rouge, New Orleans)",        "504"},
    {"LOUISIANA (Lafayette, Shreveport)",           "318"},
    {"MAINE (Portland, Lewiston, Bangor)",          "207"},
    {"MANITOBA (Winnipeg)",                         "204"},
    {"MARYLAND (Baltimore)",                        "410"},
    {"MARYLAND (Rockville)",                        "301"},
    {"MASSACHUSETTS (Amherst, Springfield)",        "413"},
    {"MASSACHUSETTS (Boston)",                      "617"},
    {"MASSACHUSETTS (Cape Cod, Lowell, Worcester)", "508"},
    {"MICHIGAN (Ann Arbor, Detroit, Flint)",        "313"},
    {"MICHIGAN (Battle Creek, Grand Rapids)",       "616"},
    {"MICHIGAN (Escanaba)",                         "906"},
    {"MICHIGAN (Jackson, Lansing, Saginaw)",        "517"},
    {"MINNESOTA (Duluth)",                          "218"},
    {"MINNESOTA (Minneapolis, St Paul,Minnetonka)", "612"},
    {"MINNESOTA (Rochester)",                       "507"},
    {"MISSISSIPPI (Jackson, Biloxi)",               "601"},
    {"MISSOURI (Jefferson City, St Louis)",         "314"},
    {"MISSOURI (Joplin, Springfield)",              "417"},
    {"MISSOURI (Kansas City, St Joseph)",           "816"},
    {"MONTANA (Billings, Great Falls)",             "406"},
    {"NEBRASKA (Grand Island, North Platte)",       "308"},
    {"NEBRASKA (Lincoln, Omaha)",                   "402"},
    {"NEVADA (Las Vegas, Reno)",                    "702"},
    {"NEW BRUNSWICK (St John)",                     "506"},
    {"NEW HAMPSHIRE (Manchester, Nashua)",          "603"},
    {"NEW JERSEY (Atlantic City, Trenton)",         "609"},
    {"NEW JERSEY (Belvidere)",                      "908"},
    {"NEW JERSEY (Jersey City, Newark)",            "201"},
    {"NEW MEXICO (Albuquerque, Santa Fe)",          "505"},
    {"NEW YORK (Albany, Schenectady)",              "518"},
    {"NEW YORK (Binghampton, Elmira)",              "607"},
    {"NEW YORK (Buffalo, Rochester)",               "716"},
    {"NEW YORK (Hempstead)",                        "516"},
    {"NEW YORK (Mt Vernon, Poughkeepsie)",          "914"},
    {"NEW YORK (NYC: Bronx, Brooklyn, Queens)",     "718"},
    {"NEW YORK (NYC: Staten Island)",               "718"},
    {"NEW YORK (NYC: Manhattan)",                   "212"},
    {"NEW YORK (Syracuse, Utica)",                  "315"},
    {"NEWFOUNDLAND (St Johns)",                     "709"},
    {"NORTH CAROLINA (Asheville, Charlotte)",       "704"},
    {"NORTH CAROLINA (Raleigh, Winston-Salem)",     "919"},
    {"NORTH DAKOTA (Fargo, Bismark)",               "701"},
    {"NORTHWEST TERRITORIES (Yellowknife)",         "403"},
    {"NOVA SCOTIA (Halifax)",                       "902"},
    {"OHIO (Akron, Cleveland, Youngstown)",         "216"},
    {"OHIO (Cincinnati, Dayton)",                   "513"},
    {"OHIO (Columbus, Steubenville)",               "614"},
    {"OHIO (Sandusky, Toledo)",                     "419"},
    {"OKLAHOMA (Lawton, Oklahoma City)",            "405"},
    {"OKLAHOMA (Muskogee, Tulsa)",                  "918"},
    {"ONTARIO (Fort William, Thunder Bay)",         "807"},
    {"ONTARIO (Hamilton, Toronto)",                 "416"},
    {"ONTARIO (Kitchener, Windsor, London)",        "519"},
    {"ONTARIO (North Bay, Sault St Marie)",         "705"},
    {"ONTARIO (Ottawa)",                            "613"},
    {"OREGON (Portland, Eugene, Salem)",            "503"},
    {"PENNSYLVANIA (Allentown, Philadelphia)",      "215"},
    {"PENNSYLVANIA (Altoona, Erie)",                "814"},
    {"PENNSYLVANIA (Harrisburg, Scranton)",         "717"},
    {"PENNSYLVANIA (Pittsburgh)",                   "412"},
    {"PRINCE EDWARD ISLAND (Charlottetown)",        "902"},
    {"PUERTO RICO (San Juan, Bayamon)",             "809"},
    {"QUEBEC (Montreal)",                           "514"},
    {"QUEBEC (Quebec City)",                        "418"},
    {"QUEBEC (Sherbrooke)",                         "819"},
    {"RHODE ISLAND (Providence)",                   "401"},
    {"SASKATCHEWAN (Regina)",                       "306"},
    {"SOUTH CAROLINA (Columbia, Charleston)",       "803"},
    {"SOUTH DAKOTA (Sioux Falls, Rapid City)",      "605"},
    {"TENNESSEE (Knoxville, Nashville)",            "615"},
    {"TENNESSEE (Dyersburg, Jackson, Memphis)",     "901"},
    {"TEXAS (Abilene, El Paso, San Angelo)",        "915"},
    {"TEXAS (Amarillo, Lubbock)",                   "806"},
    {"TEXAS (Arlington, Fort Worth, Waco)",         "817"},
    {"TEXAS (Austin, San Antonio, Corpus Christi)", "512"},
    {"TEXAS (Dallas)",                              "214"},
    {"TEXAS (Galveston)",                           "409"},
    {"TEXAS (Houston)",                             "713"},
    {"UTAH (Salt Lake City, Provo)",                "801"},
    {"VERMONT (Burlington)",                        "802"},
    {"VIRGINIA (Alexandria, Arlington, Roanoke)",   "703"},
    {"VIRGINIA (Norfolk, Richmond,Virginia Beach)", "804"},
    {"VIRGIN ISLANDS (Charlotte Amalie)",           "809"},
    {"WASHINGTON (Seattle, Tacoma, Vancouver)",     "206"},
    {"WASHINGTON (Spokane, Yakima)",                "509"},
    {"WASHINGTON D.C.",                             "202"},
    {"WEST VIRGINIA (Charleston, Huntington)",      "304"},
    {"WISCONSIN (Ashland, Eau Claire, Wausau)",     "715"},
    {"WISCONSIN (Green Bay, Milwaukee)",            "414"},
    {"WISCONSIN (La Crosse, Madison)",              "608"},
    {"WYOMING (Casper, Cheyenne)",                  "307"},
    {"YUKON (Whitehorse)",                          "403"},
}};

// One run of adjacent entries of the same state or province, entry numbers from 1.
struct AreaGroup {
  int first;
  int last;
};

inline constexpr std::array<AreaGroup, 67> kAreaGroups = {{
    {  1,   1},  // ALABAMA
    {  2,   2},  // ALASKA
    {  3,   3},  // ALBERTA
    {  4,   4},  // ARIZONA
    {  5,   5},  // ARKANSAS
    {  6,   6},  // BERMUDA
    {  7,   7},  // BRITISH COLUMBIA
    {  8,  20},  // CALIFORNIA
    { 21,  21},  // CARIBBEAN ISLANDS
    { 22,  23},  // COLORADO
    { 24,  24},  // CONNECTICUT
    { 25,  25},  // DELAWARE
    { 26,  29},  // FLORIDA
    { 30,  32},  // GEORGIA
    { 33,  33},  // HAWAII
    { 34,  34},  // IDAHO
    { 35,  40},  // ILLINOIS
    { 41,  43},  // INDIANA
    { 44,  46},  // IOWA
    { 47,  48},  // KANSAS
    { 49,  50},  // KENTUCKY
    { 51,  52},  // LOUISIANA
    { 53,  53},  // MAINE
    { 54,  54},  // MANITOBA
    { 55,  56},  // MARYLAND
    { 57,  59},  // MASSACHUSETTS
    { 60,  63},  // MICHIGAN
    { 64,  66},  // MINNESOTA
    { 67,  67},  // MISSISSIPPI
    { 68,  70},  // MISSOURI
    { 71,  71},  // MONTANA
    { 72,  73},  // NEBRASKA
    { 74,  74},  // NEVADA
    { 75,  75},  // NEW BRUNSWICK
    { 76,  76},  // NEW HAMPSHIRE
    { 77,  79},  // NEW JERSEY
    { 80,  80},  // NEW MEXICO
    { 81,  89},  // NEW YORK
    { 90,  90},  // NEWFOUNDLAND
    { 91,  92},  // NORTH CAROLINA
    { 93,  93},  // NORTH DAKOTA
    { 94,  94},  // NORTHWEST TERRITORIES
    { 95,  95},  // NOVA SCOTIA
    { 96,  99},  // OHIO
    {100, 101},  // OKLAHOMA
    {102, 106},  // ONTARIO
    {107, 107},  // OREGON
    {108, 111},  // PENNSYLVANIA
    {112, 112},  // PRINCE EDWARD ISLAND
    {113, 113},  // PUERTO RICO
    {114, 116},  // QUEBEC
    {117, 117},  // RHODE ISLAND
    {118, 118},  // SASKATCHEWAN
    {119, 119},  // SOUTH CAROLINA
    {120, 120},  // SOUTH DAKOTA
    {121, 122},  // TENNESSEE
    {123, 129},  // TEXAS
    {130, 130},  // UTAH
    {131, 131},  // VERMONT
    {132, 133},  // VIRGINIA
    {134, 134},  // VIRGIN ISLANDS
    {135, 136},  // WASHINGTON
    {137, 137},  // WASHINGTON D.C.
    {138, 138},  // WEST VIRGINIA
    {139, 141},  // WISCONSIN
    {142, 142},  // WYOMING
    {143, 143},  // YUKON
}};

// The state or province a region text belongs to.
constexpr std::string_view AreaStateName(std::string_view region) {
  const auto paren = region.find(" (");
  return paren == std::string_view::npos ? region : region.substr(0, paren);
}

namespace area_table_check {
// True when the group list is exactly the runs of equal state names, in order and without gaps.
constexpr bool GroupsFollowTable() {
  int next = 1;
  for (std::size_t g = 0; g < kAreaGroups.size(); ++g) {
    const AreaGroup grp = kAreaGroups[g];
    if (grp.first != next || grp.last < grp.first) return false;
    const std::string_view state = AreaStateName(kAreaCodes[grp.first - 1].region);
    for (int i = grp.first; i <= grp.last; ++i)
      if (AreaStateName(kAreaCodes[i - 1].region) != state) return false;
    if (grp.last < static_cast<int>(kAreaCodes.size()) &&
        AreaStateName(kAreaCodes[grp.last].region) == state)
      return false;
    next = grp.last + 1;
  }
  return next == static_cast<int>(kAreaCodes.size()) + 1;
}

constexpr bool EntriesFit() {
  for (const AreaCode& a : kAreaCodes)
    if (a.region.empty() || a.region.size() > kAreaRegionWidth || a.code.size() != 3) return false;
  return true;
}
}  // namespace area_table_check

static_assert(area_table_check::GroupsFollowTable(), "area groups must match the area table");
static_assert(area_table_check::EntriesFit(), "area entries must fit their columns");
