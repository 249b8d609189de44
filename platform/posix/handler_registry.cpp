// Stand-in until the user's registry is built: no handler is ever found.
#include "platform/handler_registry.h"

namespace pw::platform {

namespace {

class EmptyRegistry : public HandlerRegistry {
 public:
  HandlerFound DetectHandler(int, std::string_view) override { return {}; }
  uint16_t RemoveHandler(int, std::string_view) override { return 0; }
  FreeResult FreeResidentProgram(uint16_t, bool) override { return {1, 0}; }
};

}  // namespace

std::unique_ptr<HandlerRegistry> OpenHandlerRegistry() {
  return std::make_unique<EmptyRegistry>();
}

}  // namespace pw::platform
