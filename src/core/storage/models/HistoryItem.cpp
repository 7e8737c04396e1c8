#include "HistoryItem.h"

namespace nuvrela {

HistoryItem::HistoryItem() = default;

} // namespace nuvrela
