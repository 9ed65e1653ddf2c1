#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

// The CU's messages as pure functions over their text.
namespace zvt::cu {

// The poll: 0x22 0x3F, nothing before or after.
QByteArray pollCommand();

enum class MessageKind { Lap, Status, Other };
MessageKind classify(const QString &message);

// Value of a nibble character: its code minus 48 ("0".."9", ":".."?" = 0..15).
int nibble(QChar c);

struct LapMessage {
    int car = 0;          // 1..8
    qint32 timerMs = 0;   // the CU's clock when the car crossed the line
};
// Empty when the text is not a valid lap message (car not 1..8, a timer
// character outside "0".."?").
std::optional<LapMessage> decodeLap(const QString &message);

struct StatusMessage {
    std::optional<std::array<int, 6>> fuel; // from messages longer than 13 chars
    std::optional<int> startLight;          // only from exactly 17 chars
};
std::optional<StatusMessage> decodeStatus(const QString &message);

// True when a read counts as no answer: empty, or holding a NUL character.
bool isNoAnswer(const QByteArray &read);
}
