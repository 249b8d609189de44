// The resident handlers of the user's programs, standing in for the interrupt vector table:
// a resident program hooks a vector by registering a handler block on it, and the alarm
// control program and the remover find and take it out again by its identification.
//
// The model, kept in one folder per user (see HandlerRegistryFolder):
// - The vector table: 256 far pointers (segment, offset); a vector nobody hooked holds 0:0.
// - Memory blocks, each at a segment with a size in 16-byte paragraphs and an owner segment.
//   A resident program owns two: its program block, whose segment is the program's owner
//   segment (`OwnerPsp`) and which holds its handler blocks, and its environment block.
// - A handler block lies inside its program block at the offset its vector points to, and
//   holds, at the offsets of a DOS handler block, the owner segment (24), the previous handler
//   (26), the signature "BCI" (34) and the identification (38), as length-prefixed texts.
// - The program block also records the Linux process that stands behind it: process id,
//   start time and boot. A block whose process has ended (or whose process id now belongs to
//   another process) holds nothing: its handlers count as absent, and it is never signalled.
//
// The folder must be the user's own and closed to others; any other folder is refused and
// counts as empty, and so does a table that is not a regular file or is larger than any table
// of real programs. Every look takes a shared lock on it, every change an exclusive one, each
// waiting for the lock a bounded time (a lock held longer counts as no handler there); the
// whole table is rewritten beside the old one and renamed into place.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/configuration.h"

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

// A process as the registry knows it: a process id is reused, its start time (clock ticks
// after boot) and the boot itself are not.
struct ProcessIdentity {
  pid_t pid = 0;
  uint64_t start_time = 0;
  std::string boot_id;

  bool operator==(const ProcessIdentity&) const = default;
};

// The identity of a running process, or nullopt when it has ended (a zombie has ended).
std::optional<ProcessIdentity> IdentifyProcess(pid_t pid);
// The identity of the process that asks.
std::optional<ProcessIdentity> IdentifyThisProcess();
// True while the very process `who` names is running.
bool IsRunning(const ProcessIdentity& who);

// One vector a resident program hooks, with the identification of its handler.
struct Hook {
  int vector = 0;
  std::string ident;
};

struct StayResidentResult {
  // kBusy: another program held the registry longer than a change may wait.
  enum Outcome { kInstalled, kAlreadyResident, kRefused, kBusy } outcome = kRefused;
  uint16_t owner = 0;  // the new program's owner segment when installed
};

class HandlerRegistry {
 public:
  virtual ~HandlerRegistry() = default;
  // Found when the vector's block carries the signature "BCI" and `ident` cut to 9 characters.
  virtual HandlerFound DetectHandler(int vector, std::string_view ident) = 0;
  // When found: puts the vector back to the block's previous handler and returns its owner;
  // otherwise changes nothing and returns 0.
  virtual uint16_t RemoveHandler(int vector, std::string_view ident) = 0;
  // Releases the owner's blocks and ends its process (SIGTERM, then a bounded wait) when it is
  // still the process that registered.
  virtual FreeResult FreeResidentProgram(uint16_t owner, bool check_vectors) = 0;

  // Makes `who` a resident program with a handler on each hook's vector, all in one change.
  // A program is not loaded twice: when any hook's vector already leads to a live handler of
  // the same identification, nothing changes. Blocks of ended processes are swept away first.
  virtual StayResidentResult StayResident(const ProcessIdentity& /*who*/,
                                          std::span<const Hook> /*hooks*/) {
    return {};
  }
  // What a resident program does when it ends: the vectors that still lead to its handlers get
  // their previous values back and its blocks are released, but only while they are still its
  // own (a freed segment may already belong to a newer copy).
  virtual void LeaveResident(const ProcessIdentity& /*who*/) {}
};

// The registry of the user running this program.
std::unique_ptr<HandlerRegistry> OpenHandlerRegistry(const Configuration& config);
// The registry kept in `folder`, made (mode 0700) when missing.
std::unique_ptr<HandlerRegistry> OpenHandlerRegistryAt(std::string folder);
// $XDG_RUNTIME_DIR/planwick, or /tmp/planwick-UID when that variable is unset or not absolute;
// without a configuration, as in a test's call, the environment's as it is now.
std::string HandlerRegistryFolder(const Configuration& config = Configuration::Read());

}  // namespace pw::platform
