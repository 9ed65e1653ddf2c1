#pragma once
#include "shell/settings.h"

#include <QString>
#include <QStringList>
#include <array>

namespace zvt {
class PortService;

// A hidden label used as a text slot: a caption and a tag.
struct TextSlot {
    QString caption;
    QString tag;
    void clear() { caption.clear(); tag.clear(); }
};

// The eight CU port indicators of the status line: the caption strip
// (`cust`), the indicator label (`cul1`) and its picture (`cudp`).
struct CuSlot {
    // What the port search found on the port: a control unit (laps and
    // status) or a lap counter that sends laps only.
    enum class Kind { None, ControlUnit, LapCounter };
    Kind kind = Kind::None;
    TextSlot cust;     // caption: device name shown
    TextSlot cul1;     // caption: COM number; tag: search mark
    bool cul1Visible = false;
    bool custVisible = false;
    bool cudpVisible = false;
};

// The picture holder of the current advertising banner and its link.
struct BannerHolder {
    QString picture;   // full path of the picture shown, empty for none
    QString tag;       // the banner's link
};

// Settings, language texts and the CU link state: the shared
// state that every part of the program reads and writes directly.
struct ConfigForm {
    Settings setupdata;
    QStringList langlist;

    QString cuports;              // number of CU devices found by the last search
    QStringList portlist;         // port numbers of the devices found
    QStringList comlist;          // ports tried by the last search
    std::array<PortService *, 9> MSComm{}; // index 1..8: the race ports (not owned)
    PortService *MSComm1 = nullptr;        // the search port (not owned)
    std::array<CuSlot, 9> cuslots{};       // index 1..8

    BannerHolder werbebanner;
    TextSlot temp4;           // "NORMALES ENDE" after a start light ended normally
    TextSlot temp3;           // last start light state shown
};

// Shared lists and text slots.
struct TempForm {
    TempForm();
    QStringList backpiclist;
    QStringList fahrerlist;   // 24 driver lines
    QStringList templist;     // banner picture files
    TextSlot temp21;          // info screen message: title TAB text
    TextSlot tempupdate;
    TextSlot temp2;
    TextSlot cusetupactive;   // "JA" while the CU setup screen is open
    // The race the setup panel hands over: mode word, TAB, laps box, TAB,
    // race-time box.
    QString raceHandover;
    // The setup panel is filling its boxes: they must not write the settings.
    bool fillingRaceBoxes = false;
    // The CU search screen is open: the search shows each port it tries.
    bool searchShowsProgress = false;
    // The driver entry: the caption holds the slot it is to edit, and when
    // it closes its outcome (the saved line, or "CANCEL"); the tag holds the
    // flag file chosen.
    TextSlot driverEntry;
    QString fragezeichen;     // the question-mark picture
};

ConfigForm &configform();
TempForm &tempform();
// Recreates both holders with their initial state (start-up and tests).
void resetHolders();

// Settings file path and the two calls every screen uses.
QString settingsPath();
void loadsettings();
bool savesettings();
}
