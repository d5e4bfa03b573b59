#pragma once

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

// How a fuzz input is played to a line reader over TCP. The first byte chooses; the rest is
// the payload:
//   bit 0     log in first (the harness does the handshake), else the payload is all there is
//   bits 1-3  pieces the payload is written in: 1, 2, 3, 7, 64, 512 or 4096 bytes, or at once
//             (never more than 64 pieces)
//   bit 4     the last line goes on without end, past `hugeBytes`
class StreamPlan
{
public:
    StreamPlan(const uint8_t *data, size_t size, qint64 hugeBytes);

    bool login = false;
    QList<QByteArray> pieces;
};
