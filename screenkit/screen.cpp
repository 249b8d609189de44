#include "screenkit/screen.h"

#include <iostream>
#include <string>

#include "platform/configuration.h"
#include "platform/dos_error.h"
#include "screenkit/printer.h"

namespace pw::screenkit {

void OpenScreen(Kit& kit) {
  platform::Terminal& terminal = kit.platform.terminal;
  for (;;) {
    const int code = kit.platform.video.Open(kit.frame);
    if (code == grOk) break;
    terminal.Write("Graphics error: " + GraphErrorMsg(code) + "\r\n");
    if (code != grFileNotFound) throw platform::Halt{1};
    // The path typed here is not needed by our driver, but the question stays as users know it.
    terminal.Write("Enter full path to BGI driver or type <Ctrl-Break> to quit:");
    const std::string path = terminal.ReadLine();
    terminal.Write("\r\n");
    if (path.empty()) throw platform::Halt{1};
  }
  kit.graph.ClearDevice();
  kit.graph.SetColor(kit.graph.GetMaxColor());
  kit.graph.SetFillStyle(kSolidFill, kit.graph.GetMaxColor());
  kit.graph.SetTextStyle(kDefaultFont, 0, 1);
}

void CloseScreen(Kit& kit) {
  if (kit.platform.video.IsOpen()) kit.platform.video.Close();
}

void FatalError(Kit& kit, std::string_view what) {
  CloseScreen(kit);
  kit.platform.terminal.Write(std::string(what) + ": " + GraphErrorMsg(grError) + "\r\n");
  throw platform::Halt{1};
}

void LoadSettings(Kit& kit) {
  if (!kit.variant.presets_without_settings || SettingsFilePresent(kit.variant.settings_name))
    kit.settings = ReadSettingsFile(kit.variant.settings_name);
  kit.back_pattern = static_cast<uint8_t>(kit.colours.BackPattern & 0xFF);
}

int RunGraphicalProgram(const KitVariant& variant, const std::function<void(Kit&)>& body) {
  return RunGraphicalProgram(platform::Configuration::Read(), variant, body);
}

int RunGraphicalProgram(const platform::Configuration& config, const KitVariant& variant,
                        const std::function<void(Kit&)>& body) {
  std::unique_ptr<platform::Backend> backend;
  try {
    backend = platform::CreateBackend(config);
  } catch (const platform::Halt& halt) {
    return halt.exit_code;
  }
  Kit kit(backend->Get(), variant);
  try {
    body(kit);
    FlushPrinter(kit);  // the last print command's job, before the program ends
    CloseScreen(kit);
    return 0;
  } catch (const platform::Halt& halt) {
    FlushPrinterAtHalt(kit);
    CloseScreen(kit);
    return halt.exit_code;
  } catch (const platform::RuntimeError& error) {
    CloseScreen(kit);
    kit.platform.terminal.Write("Runtime error " + std::to_string(error.code) + "\r\n");
    return error.code;
  } catch (const std::exception& error) {
    // Nothing the program expects: the display still goes back to text mode, and the fault
    // is named rather than ending in an abort.
    CloseScreen(kit);
    std::cerr << "internal error: " << error.what() << "\n";
    return kInternalErrorExit;
  }
}

}  // namespace pw::screenkit
