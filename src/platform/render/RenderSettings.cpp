/*
 * Holds the single settings object; Reset assigns over it, so references from Current() stay
 * valid.
 */
#include "platform/render/RenderSettings.h"

namespace rv {
namespace {
RenderSettings g_settings;
}

RenderSettings& RenderSettings::Current() {
    return g_settings;
}

void RenderSettings::Reset() {
    g_settings = RenderSettings{};
}

}  // namespace rv
