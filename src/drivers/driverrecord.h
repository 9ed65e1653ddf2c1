#pragma once
#include <QString>

namespace zvt {
// The driver list has 24 slots in four groups of six; the driver menu shows
// one group at a time, the race board shows slots 0-5 (group 1) as rows 1-6.
constexpr int driverSlotCount = 24;
constexpr int driverGroupSize = 6;

// First slot of the group that holds slot n (0, 6, 12 or 18).
inline int groupFirstSlot(int slot) { return driverGroupSize * (slot / driverGroupSize); }

// One slot line: driver name, car name, controller label and flag file,
// joined by TAB. A free slot is an empty line.
struct DriverRecord {
    QString name;
    QString car;
    QString controller;
    QString flag;

    // Splits a line at TAB. Missing fields (a line shorter than four fields,
    // edited by hand) read as empty; pieces after the fourth are ignored.
    static DriverRecord parse(const QString &line);
    // Joins the four fields with TAB. TAB, CR and LF would break the line
    // format, so they are dropped from every field.
    QString format() const;

    bool operator==(const DriverRecord &o) const
    {
        return name == o.name && car == o.car && controller == o.controller && flag == o.flag;
    }
};

// Longest field kept from a driver list line. No driver or car name comes
// near it, and it is the longest file name Windows and Linux allow (the
// flag field); a hand-edited or damaged file with longer fields would
// otherwise make every screen that lays out the names stall for seconds.
constexpr int maxDriverFieldLength = 255;
// The line with each of its four fields cut to maxDriverFieldLength and
// pieces after the fourth dropped; a line within the bounds comes back as it is.
QString capDriverLine(const QString &line);

// The line a free slot stands for where fields are needed: three TABs.
QString emptyRecordLine();
// Removes the characters that would break a slot line (TAB, CR, LF).
QString cleanDriverField(const QString &text);
}
