#pragma once
#include <QByteArray>
#include <QHostAddress>

namespace zvt {

// A connection the door refuses before the program makes anything of it:
// one host opening thousands at once must cost the server little, so that
// a phone's connection behind them in the queue is taken at once.

// The address a connection, given by its system handle, comes from; null
// when the system cannot tell.
QHostAddress peerAddressOf(qintptr handle);

// Sends the answer if the connection takes it at once (never waits) and
// closes the connection.
void refuseAndClose(qintptr handle, const QByteArray &answer);
}
