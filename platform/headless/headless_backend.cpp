/*
 * Answers a program's keyboard, mouse, idle and clock calls from a script that moves on only when
 * input is asked for. KeyPressed, ReadKey, MouseRead and IdleWait first run Fill, which carries
 * out wait, clock and snap commands on the spot and stops at pending keys, a click or idle passes,
 * or at the script's end. Time is the single counter now_ns_; day_offset_ is added only when Now
 * gives out a date. Once the script has ended with nothing pending, key and idle calls throw Halt,
 * while MouseRead still answers.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>

#include "platform/png_snapshot.h"
#include "platform/posix/real_clock.h"

namespace pw::platform {
namespace {

constexpr int64_t kNsPerDay = 86'400'000'000'000;

// The 64-bit hour widens the whole sum, as a day's seconds times 10^9 would overflow an int.
// 01:02:03 with 4 hundredths gives 3723 * 10^9 + 40,000,000.
int64_t ToNs(const DateTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * kNsPerDay +
         ((int64_t{t.hour} * 60 + t.minute) * 60 + t.second) * 1'000'000'000 +
         int64_t{t.hundredths} * 10'000'000;
}

}  // namespace

void HeadlessBackend::Advance(int64_t ns) {
  // One step is at most a script's longest wait (10^18 ns), so the sum cannot overflow
  // before it is clamped.
  static const int64_t kLatestNs = ToNs(*ParseClock(kLatestClock));
  now_ns_ = std::min(now_ns_ + std::min<int64_t>(ns, 1'000'000'000'000'000'000), kLatestNs);
}

HeadlessBackend::HeadlessBackend(std::unique_ptr<Script> script, DateTime start, int64_t day_offset,
                                 TextLog& log, Terminal& terminal)
    : platform_{*this, *this, *this, *this, log, terminal},
      log_(log),
      script_(std::move(script)),
      now_ns_(ToNs(start)),
      day_offset_(day_offset) {}

int HeadlessBackend::Open(Framebuffer& fb) {
  // Close leaves this pointer set, so the framebuffer must outlive any later snap.
  fb_ = &fb;
  open_ = true;
  return 0;
}

void HeadlessBackend::Fill() {
  while (keys_.empty() && !click_ && idle_left_ == 0 && !ended_) {
    std::optional<ScriptCommand> cmd = script_ ? script_->Next() : std::nullopt;
    if (!cmd) {
      ended_ = true;
      return;
    }
    switch (cmd->kind) {
      case ScriptCommand::Kind::kKeys:
        keys_.insert(keys_.end(), cmd->keys.begin(), cmd->keys.end());
        break;
      case ScriptCommand::Kind::kClick:
        click_ = cmd->click;
        break;
      case ScriptCommand::Kind::kIdle:
        idle_left_ = cmd->count;
        break;
      case ScriptCommand::Kind::kWait:
        Advance(static_cast<int64_t>(cmd->count) * 1'000'000);
        break;
      case ScriptCommand::Kind::kClock: {
        // The clock command sets the real time; the program's own date offset stays.
        now_ns_ = ToNs(cmd->clock);
        break;
      }
      // The picture shows the screen as it stands when the program next asks for input, once the
      // earlier keys, click or idle passes are used up.
      case ScriptCommand::Kind::kSnap:
        Snap(cmd->path);
        break;
    }
  }
}

void HeadlessBackend::OutOfInput() {
  throw Halt{99};
}

void HeadlessBackend::Snap(const std::string& path) {
  static const Framebuffer kBlank;
  WritePng(fb_ != nullptr ? *fb_ : kBlank, path);
  if (log_.Enabled()) log_.Line("snap " + path);
}

bool HeadlessBackend::KeyPressed() {
  Fill();
  if (!keys_.empty()) return true;
  if (ended_) OutOfInput();
  // A click or idle passes are pending and stay so until another input call takes them.
  return false;
}

KeyStroke HeadlessBackend::ReadKey() {
  for (;;) {
    Fill();
    if (!keys_.empty()) {
      const KeyStroke k = keys_.front();
      keys_.pop_front();
      return k;
    }
    if (ended_) OutOfInput();
    // The keyboard read does not see the mouse; idle time just passes.
    click_.reset();
    Advance(static_cast<int64_t>(idle_left_) * kIdlePassNs);
    idle_left_ = 0;
  }
}

MouseState HeadlessBackend::MouseRead() {
  Fill();
  if (click_) {
    mouse_.x = click_->x;
    mouse_.y = click_->y;
    const MouseState state = *click_;
    click_.reset();
    return state;
  }
  // Without a new click the pointer stays where the last one was, with no button down.
  return MouseState{0, mouse_.x, mouse_.y};
}

uint32_t HeadlessBackend::IdleWait(uint32_t max_passes) {
  max_passes = std::max<uint32_t>(max_passes, 1);
  Fill();
  if (!keys_.empty()) return 1;
  if (click_) {
    // Nobody polled the mouse during this pass, so the click goes by unseen.
    click_.reset();
    Advance(kIdlePassNs);
    return 1;
  }
  if (idle_left_ > 0) {
    // With 5 passes left and max_passes 3, this call returns 3 and the next one 2.
    const uint32_t passes = static_cast<uint32_t>(std::min<uint64_t>(idle_left_, max_passes));
    idle_left_ -= passes;
    Advance(int64_t{passes} * kIdlePassNs);
    return passes;
  }
  OutOfInput();
}

DateTime HeadlessBackend::Now() {
  const int64_t days = now_ns_ / kNsPerDay;
  int64_t rest = now_ns_ % kNsPerDay;
  DateTime t;
  CivilFromDays(days + day_offset_, t.year, t.month, t.day);
  t.day_of_week = DayOfWeek(days + day_offset_);
  t.hour = static_cast<int>(rest / 3'600'000'000'000);
  rest %= 3'600'000'000'000;
  t.minute = static_cast<int>(rest / 60'000'000'000);
  rest %= 60'000'000'000;
  t.second = static_cast<int>(rest / 1'000'000'000);
  rest %= 1'000'000'000;
  t.hundredths = static_cast<int>(rest / 10'000'000);
  return t;
}

bool HeadlessBackend::SetDate(int year, int month, int day) {
  if (!IsSettableDate(year, month, day)) return false;
  // Only the offset changes, so the time of day runs on: wanted day 105 at clock day 100 gives 5,
  // which Now adds back.
  day_offset_ = DaysFromCivil(year, month, day) - now_ns_ / kNsPerDay;
  return true;
}

}  // namespace pw::platform
