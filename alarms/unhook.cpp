/*
 * Takes the tick handler off first, because the owner it returns decides whether the program is
 * freed.
 */
#include "alarms/resident_hooks.h"

namespace pw::alarms {

void Unhook(platform::HandlerRegistry& registry) {
  const uint16_t owner = registry.RemoveHandler(kTickVector, kTickIdent);
  if (owner == 0) return;
  if (registry.RemoveHandler(kInfoVector, kInfoIdent) == owner)
    registry.FreeResidentProgram(owner, true);
}

}  // namespace pw::alarms
