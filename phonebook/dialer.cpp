/*
 * Dials a card's number through a serial modem and keeps the call's state in a PhoneCall that the
 * caller owns. DialNumber resets that state, sends the dial command, waits for an event and marks
 * the call active. HangUpPhoneLog then stamps the end, has the log line written and clears the
 * mark. PhoneLogActive links the steps: without it, neither the bar nor the hang-up does anything.
 */
#include "phonebook/dialer.h"

#include "platform/serial.h"
#include "screenkit/events.h"
#include "screenkit/primitives.h"

namespace pw::phonebook {
namespace {

using screenkit::Kit;

struct ComPortEntry {
  int port;
  int base_address;
  int irq_line;
};

// The serial port table, by Settings.ComPort 1-4.
constexpr ComPortEntry kComPorts[] = {
    {1, 0x3F8, 4},
    {2, 0x2F8, 3},
    {3, 0x3E8, 3},
    {4, 0x2E8, 4},
};

constexpr int kReceiveBufferSize = 2000;
constexpr int kTransmitBufferSize = 128;
constexpr int kSpeed1200 = 4;
constexpr int kNoParity = 0;
constexpr int kEightDataBits = 3;
constexpr int kOneStopBit = 0;
constexpr size_t kDialTextCapacity = 80;

// Any mode other than 0 or 1 adds no prefix, so the number goes out alone; mode 0 with 555-1234
// gives "DT555-1234".
std::string DialPrefix(int dial_mode) {
  if (dial_mode == 0) return "DT";
  if (dial_mode == 1) return "DP";
  return "";
}

// Created on first use and kept in the kit, so the later ComClose reaches the same object that
// opened the port.
platform::SerialPorts& KitSerial(Kit& kit) {
  if (kit.serial == nullptr) kit.serial = platform::CreateSerialPorts(kit.platform.Config());
  return *kit.serial;
}

void DrawDialPanel(Kit& kit, std::string_view field) {
  screenkit::DrawPanel(kit, 98, 90, 450, 110);
  kit.graph.SetColor(0);
  kit.graph.Rectangle(190, 115, 450, 130);
  kit.graph.OutTextXY(200, 120, "    DIALING ");
  kit.graph.OutTextXY(330, 120, field);
  kit.graph.OutTextXY(110, 140, "          PICK UP THE PHONE WHEN IT IS DONE ");
  kit.graph.OutTextXY(110, 150, "          DIALING AND YOU HEAR IT RINGING.");
  kit.graph.OutTextXY(110, 180, "                 THEN PRESS ANY KEY");
}

}  // namespace

std::string_view PhoneField(const PhoneRecord& card, int style) {
  if (style == 1) return card.Text(3);  // Card4
  if (style == 2) return card.Text(1);  // Card2
  return {};
}

void DialNumber(Kit& kit, PhoneCall& call, const PhoneRecord& card) {
  call = PhoneCall{};
  const std::string_view field = PhoneField(card, kit.settings.PhonebookStyle);
  // The number is the field up to its first blank: "555-1234 office" dials 555-1234.
  std::string dial_text = DialPrefix(kit.settings.DialMode);
  dial_text += field.substr(0, field.find(' '));
  // The limit includes the prefix: after "DT", 78 characters of the number remain.
  dial_text.resize(std::min(dial_text.size(), kDialTextCapacity));

  const int com = kit.settings.ComPort;
  // ComPort 3 picks kComPorts[2]; a setting outside 1-4 leaves entry null, which skips both the
  // dialing and the closing.
  const ComPortEntry* entry = com >= 1 && com <= 4 ? &kComPorts[com - 1] : nullptr;
  // The dialer reports no serial errors: without a modem the call is still shown and logged.
  if (entry != nullptr) {
    platform::SerialPorts& ports = KitSerial(kit);
    ports.ComOpen(entry->port, kReceiveBufferSize, kTransmitBufferSize, entry->irq_line,
                  entry->base_address);
    ports.ComSetLine(entry->port, platform::kComSpeed, kSpeed1200);
    ports.ComSetLine(entry->port, platform::kComParity, kNoParity);
    ports.ComSetLine(entry->port, platform::kComDataBits, kEightDataBits);
    ports.ComSetLine(entry->port, platform::kComStopBits, kOneStopBit);
    ports.ComFlushInput(entry->port);
    ports.ComSendModemCommand(entry->port, dial_text);
  }

  DrawDialPanel(kit, field);
  screenkit::WaitEvent(kit);
  kit.input.MouseButtons = 0;
  kit.input.Key = 0;
  // Taken after the wait, so the logged start is when the user answered the panel, not when
  // dialing began.
  call.CallStart = TimeStamp(kit.platform.clock.Now());
  if (entry != nullptr) KitSerial(kit).ComClose(entry->port);
  // Must be set before ShowPhoneLogBar, which draws nothing while it is false.
  call.PhoneLogActive = true;
  ShowPhoneLogBar(kit, call);
}

void ShowPhoneLogBar(Kit& kit, const PhoneCall& call) {
  if (!call.PhoneLogActive) return;
  screenkit::DrawPanel(kit, 60, 295, 530, 28);
  kit.graph.SetColor(0);
  kit.graph.OutTextXY(70, 312, " THE PHONE LOG IS ACTIVE. PRESS F10 or ESC - WHEN YOU HANG UP.");
  kit.graph.SetColor(0);
}

// The call does not remember its card, so the log line names whichever card is passed here.
// CallEnd is set first because WritePhoneLog reads it from the call.
void HangUpPhoneLog(Kit& kit, PhoneCall& call, const PhoneRecord& card) {
  if (!call.PhoneLogActive) return;
  call.CallEnd = TimeStamp(kit.platform.clock.Now());
  WritePhoneLog(kit, call, card);
  call.PhoneLogActive = false;
}

}  // namespace pw::phonebook
