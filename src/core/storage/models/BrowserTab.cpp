#include "BrowserTab.h"

namespace nuvrela {

BrowserTab::BrowserTab() = default;

} // namespace nuvrela
