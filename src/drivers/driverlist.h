#pragma once
#include <QString>

namespace zvt {
// The driver list file "DRIVER.LST" in the data folder.
QString driverListPath();

// Fills tempform().fahrerlist from the driver list file: at most its first
// 24 lines; a shorter file gives a shorter list. A missing file is created
// with 24 free slots.
void loaddriverlist();
// Writes tempform().fahrerlist back, one line per entry, replacing the file
// only once it is complete. Refuses (and says why) when the file exists but
// could not be read at start-up, so a passing read error never wipes it.
bool savedriverlist(QString *error = nullptr);

// Slot n's line; empty for a free slot or a slot beyond a short list.
QString driverSlot(int slot);
// Stores slot n's line; a short list is first filled up to 24 slots.
void setDriverSlot(int slot, const QString &line);

// The flags folder "_FLAGGEN" in the data folder.
QString flagsFolder();
// The flag file of a record inside the flags folder, or empty when the name
// is empty or is anything but a plain file name (a folder part, "..", a
// drive prefix): a hand-edited list must not reach files elsewhere.
QString flagPath(const QString &name);
// flagPath() when that file exists, else empty: what a flag picture shows.
QString existingFlagPath(const QString &name);
}
