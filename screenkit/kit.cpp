/*
 * Ties graph to the kit's own framebuffer and the platform's log.
 */
#include "screenkit/kit.h"

namespace pw::screenkit {

Kit::Kit(platform::Platform& p, KitVariant v)
    : platform(p), variant(std::move(v)), graph(frame, p.text_log) {}

}  // namespace pw::screenkit
