// The resident handlers of the user's programs, standing in for the interrupt vector table:
// a resident program hooks a vector by registering a handler block on it, and the alarm
// control program and the remover find and take it out again by its identification.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace pw::platform {

// What DetectHandler reports of a handler it found.
struct HandlerFound {
  bool found = false;
  uint16_t OwnerPsp = 0;         // the owner that registered it
  uint16_t environment = 0;      // the owner's environment block
  uint32_t PreviousHandler = 0;  // the vector's value before it was hooked
};

struct FreeResult {
  int error = 0;            // 0 done; 1 not the owner's block; 4096 + v a vector still in use
  uint32_t paragraphs = 0;  // memory released
};

class HandlerRegistry {
 public:
  virtual ~HandlerRegistry() = default;
  // Found when the vector's block carries the signature "BCI" and `ident` cut to 9 characters.
  virtual HandlerFound DetectHandler(int vector, std::string_view ident) = 0;
  // When found: puts the vector back to the block's previous handler and returns its owner;
  // otherwise changes nothing and returns 0.
  virtual uint16_t RemoveHandler(int vector, std::string_view ident) = 0;
  virtual FreeResult FreeResidentProgram(uint16_t owner, bool check_vectors) = 0;
};

// The registry of the user running this program.
std::unique_ptr<HandlerRegistry> OpenHandlerRegistry();

}  // namespace pw::platform
