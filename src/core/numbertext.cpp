#include "core/numbertext.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// Plain decimal ASCII ("-12.5e-3") copied into buf; false for anything else.
bool plainDecimal(QStringView text, char *buf, qsizetype size, bool *nonZeroDigit)
{
    const qsizetype n = text.size();
    if (n == 0 || n >= size)
        return false;
    const auto at = [text](qsizetype i) { return text[i].unicode(); };
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    bool digits = false;
    *nonZeroDigit = false;
    const auto mantissaDigits = [&] {
        for (; i < n && isDigit(at(i)); ++i) {
            buf[i] = char(at(i));
            digits = true;
            *nonZeroDigit = *nonZeroDigit || at(i) != u'0';
        }
    };
    if (at(0) == u'-')
        buf[i++] = '-';
    mantissaDigits();
    if (i < n && at(i) == u'.') {
        buf[i++] = '.';
        mantissaDigits();
    }
    if (!digits)
        return false;
    if (i < n && (at(i) == u'e' || at(i) == u'E')) {
        buf[i++] = 'e';
        if (i < n && (at(i) == u'+' || at(i) == u'-')) {
            buf[i] = char(at(i));
            ++i;
        }
        const qsizetype first = i;
        for (; i < n && isDigit(at(i)); ++i)
            buf[i] = char(at(i));
        if (i == first)
            return false;
    }
    return i == n;
}

// Whether |x| is exactly halfway between two decimals of `precision` significant digits: Qt
// rounds such a tie away from zero, std::to_chars (as printf) to the even one.
bool isTie(double x, int precision)
{
    char sci[64];
    const auto r =
        std::to_chars(sci, sci + sizeof sci - 1, x, std::chars_format::scientific, precision);
    if (r.ec != std::errc())
        return false;
    *r.ptr = '\0';
    // precision + 1 significant digits: d.ddddddde±XX
    const char *p = sci + (sci[0] == '-' ? 1 : 0);
    uint64_t m = uint64_t(*p++ - '0');
    if (*p == '.')
        ++p;
    while (*p >= '0' && *p <= '9')
        m = m * 10 + uint64_t(*p++ - '0');
    if (m % 10 != 5 || *p != 'e')
        return false;
    ++p;
    const bool negative = *p == '-';
    ++p;
    int e = 0;
    while (*p >= '0' && *p <= '9')
        e = e * 10 + (*p++ - '0');
    // |x| == m * 10^q exactly?
    const int q = (negative ? -e : e) - precision;
    const double ax = std::fabs(x);
    constexpr uint64_t exactLimit = uint64_t(1) << 53;
    if (q >= 0) {
        uint64_t odd = m; // m * 5^q, times 2^q
        for (int i = 0; i < q; ++i) {
            if (odd > exactLimit / 5)
                return false;
            odd *= 5;
        }
        return ax == std::ldexp(double(odd), q);
    }
    uint64_t j = m; // m / 5^-q, over 2^-q
    for (int i = 0; i < -q; ++i) {
        if (j % 5 != 0)
            return false;
        j /= 5;
    }
    return ax == std::ldexp(double(j), q);
}

} // namespace

double NumberText::toDouble(QStringView text, bool *ok)
{
    char buf[48];
    bool nonZeroDigit = false;
    if (plainDecimal(text, buf, sizeof buf, &nonZeroDigit)) {
        double v = 0;
        const char *end = buf + text.size();
        const auto r = std::from_chars(buf, end, v);
        // Overflow, underflow and subnormals are Qt's to judge.
        if (r.ec == std::errc() && r.ptr == end && std::isfinite(v) &&
            !(nonZeroDigit && std::fabs(v) < DBL_MIN)) {
            if (ok)
                *ok = true;
            return v;
        }
    }
    return text.toDouble(ok);
}

QString NumberText::number(double x, int precision)
{
    if (!std::isfinite(x) || x == 0 || precision < 1 || precision > 15)
        return QString::number(x, 'g', precision);
    // One step away from zero turns a tie into a value that rounds away from it.
    if (isTie(x, precision))
        x = std::nextafter(x, x > 0 ? HUGE_VAL : -HUGE_VAL);
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, precision);
    if (r.ec != std::errc())
        return QString::number(x, 'g', precision);
    return QString::fromLatin1(buf, r.ptr - buf);
}
