/*
 * Defines the default constructor, which leaves the in-class defaults in place.
 */
#include "BrowserSetting.h"

namespace nuvrela {

BrowserSetting::BrowserSetting() = default;

} // namespace nuvrela
