// The one loop that writes a whole buffer to a descriptor, for the file layer and the printers.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <span>

namespace pw::platform {

// Writes all of `data` to `fd`, at `offset` (at the file position when -1), going on after a
// signal cuts a write short. `before_each`, when given, is asked before every write and stops
// the loop by returning false with errno set. A descriptor that takes nothing for now (EAGAIN)
// is waited on for up to `wait_ms`, when that is above 0. False with errno set: ENOSPC for a
// write that makes no progress.
bool WriteAll(int fd, std::span<const uint8_t> data, off_t offset, int wait_ms = 0,
              const std::function<bool()>& before_each = {});

}  // namespace pw::platform
