#include "streamplan.h"

StreamPlan::StreamPlan(const uint8_t *data, size_t size, qint64 hugeBytes)
{
    if (size == 0)
        return;
    const uint8_t mode = data[0];
    QByteArray payload(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    login = mode & 1;
    static const int pieceSizes[8] = {1, 2, 3, 7, 64, 512, 4096, 0};
    qsizetype piece = pieceSizes[(mode >> 1) & 7];
    if (mode & 0x10) {
        // The last line goes on past the bound: its text (or 'x') again and again, no line end.
        QByteArray tail = payload.mid(payload.lastIndexOf('\n') + 1);
        if (tail.isEmpty())
            tail = "x";
        payload += tail.repeated(int(hugeBytes / tail.size()) + 2);
        piece = piece < 4096 ? 65536 : piece; // single bytes of a megabyte would only be slow
    }
    if (piece == 0) {
        pieces.append(payload);
        return;
    }
    // Each piece costs a trip through both event loops; 64 of them cut lines well enough.
    piece = qMax<qsizetype>(piece, (payload.size() + 63) / 64);
    for (qsizetype at = 0; at < payload.size(); at += piece)
        pieces.append(payload.mid(at, piece));
}
