/*
 * Draws two facts about a dialed number into the pop-up window: the local time at the far end and
 * the place. The time line remembers the minute and width it last drew, so Refresh can be called
 * often and redraws just when the minute changes. The place is drawn once and keeps no state.
 */
#include "modem/callee_time_line.h"

#include <optional>
#include <string_view>
#include <utility>

#include "numbering/callee.h"
#include "numbering/zone_clock.h"
#include "platform/clock.h"
#include "runtime/app.h"

namespace {

constexpr std::string_view kLabel = "Local time there: ";
constexpr int kColumn = 7;
constexpr std::string_view kPlaceLabel = "in ";
constexpr std::size_t kWindowWidth = 39;

}  // namespace

CalleeTimeLine::CalleeTimeLine(App& app, std::string number, int row)
    : app_(app), number_(std::move(number)), row_(row) {
  Show();
}

void CalleeTimeLine::Refresh() {
  if (MinuteOf(app_.platform.clock.UnixSeconds()) == shownMinute_) return;
  Show();
  app_.Redraw();
}

void CalleeTimeLine::Show() {
  const std::int64_t now = app_.platform.clock.UnixSeconds();
  // Stored even when no time is found, so such a number is not looked up again until the next
  // minute.
  shownMinute_ = MinuteOf(now);
  const std::optional<std::string> time = CalleeLocalTime(number_, now);
  WindowLayer& w = app_.win;
  if (shownWidth_ > 0 && !time) {
    w.WinPrintAt(kPopupWindow, row_, kColumn, std::string(shownWidth_, ' '));
    shownWidth_ = 0;
  }
  if (!time) return;
  w.WinLocate(kPopupWindow, row_, kColumn);
  w.WinSetColor(kPopupWindow, kYellow, kBlack);
  w.WinPrint(kPopupWindow, kLabel);
  w.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
  w.WinPrint(kPopupWindow, *time);
  shownWidth_ = kLabel.size() + time->size();
}

void ShowCalleePlace(App& app, std::string_view number, int row) {
  std::optional<std::string> place = CalleePlace(number);
  if (!place) return;
  // Cut to 36 characters, so label and place fit the 39 columns and the unsigned subtraction below
  // cannot wrap.
  if (place->size() > kWindowWidth - kPlaceLabel.size()) place->resize(kWindowWidth - kPlaceLabel.size());
  const std::size_t width = kPlaceLabel.size() + place->size();
  WindowLayer& w = app.win;
  // A 12-character place makes a width of 15, which starts at column 13 with 12 blank columns on
  // each side.
  w.WinLocate(kPopupWindow, row, static_cast<int>((kWindowWidth - width) / 2 + 1));
  w.WinSetColor(kPopupWindow, kYellow, kBlack);
  w.WinPrint(kPopupWindow, kPlaceLabel);
  w.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
  w.WinPrint(kPopupWindow, *place);
}
