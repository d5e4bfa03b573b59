#include "unifieddiff.h"

#include <QList>

#include <vector>

namespace {

struct Op
{
    char kind; // ' ' both, '-' expected only, '+' actual only
    int a;     // index into expected (for ' ' and '-')
    int b;     // index into actual (for ' ' and '+')
};

// Longest-common-subsequence edit script of the middle parts that differ; beyond a few
// million cells the middle is shown as replaced wholesale, which is still a correct diff.
QList<Op> editScript(const QStringList &x, const QStringList &y)
{
    const int n = int(x.size());
    const int m = int(y.size());
    int head = 0;
    while (head < n && head < m && x.at(head) == y.at(head))
        ++head;
    int tail = 0;
    while (tail < n - head && tail < m - head && x.at(n - 1 - tail) == y.at(m - 1 - tail))
        ++tail;

    QList<Op> ops;
    for (int i = 0; i < head; ++i)
        ops.append({' ', i, i});

    const int rn = n - head - tail;
    const int rm = m - head - tail;
    if (qint64(rn + 1) * (rm + 1) <= 8'000'000) {
        // lcs[i][j]: common length of x[head+i..] and y[head+j..]
        std::vector<std::vector<int>> lcs(rn + 1, std::vector<int>(rm + 1, 0));
        for (int i = rn - 1; i >= 0; --i)
            for (int j = rm - 1; j >= 0; --j)
                lcs[i][j] = x.at(head + i) == y.at(head + j)
                                ? lcs[i + 1][j + 1] + 1
                                : std::max(lcs[i + 1][j], lcs[i][j + 1]);
        int i = 0, j = 0;
        while (i < rn || j < rm) {
            if (i < rn && j < rm && x.at(head + i) == y.at(head + j)) {
                ops.append({' ', head + i, head + j});
                ++i;
                ++j;
            } else if (j < rm && (i == rn || lcs[i][j + 1] > lcs[i + 1][j])) {
                ops.append({'+', -1, head + j});
                ++j;
            } else {
                ops.append({'-', head + i, -1});
                ++i;
            }
        }
    } else {
        for (int i = 0; i < rn; ++i)
            ops.append({'-', head + i, -1});
        for (int j = 0; j < rm; ++j)
            ops.append({'+', -1, head + j});
    }

    for (int k = 0; k < tail; ++k)
        ops.append({' ', n - tail + k, m - tail + k});
    return ops;
}

QString range(int start, int length)
{
    // As diff -u: an empty range names the line before it.
    const int first = length == 0 ? start : start + 1;
    return length == 1 ? QString::number(first) : QStringLiteral("%1,%2").arg(first).arg(length);
}

} // namespace

QString UnifiedDiff::diff(const QStringList &expected, const QStringList &actual,
                          const QString &expectedName, const QString &actualName, int context)
{
    if (expected == actual)
        return QString();
    context = qMax(0, context);
    const QList<Op> ops = editScript(expected, actual);

    QString out = QStringLiteral("--- %1\n+++ %2\n").arg(expectedName, actualName);
    const int count = int(ops.size());
    int k = 0;
    while (k < count) {
        // Next change, then the hunk around it, joining changes closer than 2 x context.
        while (k < count && ops.at(k).kind == ' ')
            ++k;
        if (k == count)
            break;
        const int begin = qMax(0, k - context);
        int end = k;
        int unchanged = 0;
        for (int p = k; p < count; ++p) {
            if (ops.at(p).kind == ' ') {
                if (++unchanged > 2 * context)
                    break;
            } else {
                unchanged = 0;
                end = p;
            }
        }
        const int stop = qMin(count, end + 1 + context);

        int aStart = -1, bStart = -1, aLen = 0, bLen = 0;
        // Position of the hunk in each file: the first line of it that the file holds, or,
        // when it holds none, the count of its lines before the hunk.
        int aBefore = 0, bBefore = 0;
        for (int p = 0; p < begin; ++p) {
            if (ops.at(p).kind != '+')
                ++aBefore;
            if (ops.at(p).kind != '-')
                ++bBefore;
        }
        QString body;
        for (int p = begin; p < stop; ++p) {
            const Op &op = ops.at(p);
            if (op.kind != '+') {
                if (aStart < 0)
                    aStart = op.a;
                ++aLen;
            }
            if (op.kind != '-') {
                if (bStart < 0)
                    bStart = op.b;
                ++bLen;
            }
            const QString &text = op.kind == '+' ? actual.at(op.b) : expected.at(op.a);
            body += QLatin1Char(op.kind) + text + QLatin1Char('\n');
        }
        if (aStart < 0)
            aStart = aBefore;
        if (bStart < 0)
            bStart = bBefore;
        out += QStringLiteral("@@ -%1 +%2 @@\n").arg(range(aStart, aLen), range(bStart, bLen));
        out += body;
        k = stop;
    }
    return out;
}
