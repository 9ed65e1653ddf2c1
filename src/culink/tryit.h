#pragma once

namespace zvt {
// Try-it mode (ZVT_TRYIT=1): gives a fresh data folder the demo driver list
// (six drivers on controllers 1 to 6) from the shipped "demo" folder. An
// existing driver list is never touched. Does nothing outside try-it mode.
// Returns true when it copied the list.
bool seedTryItData();
}
