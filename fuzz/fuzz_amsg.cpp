// One relay line taken apart as AMsg, and the outgoing side: the record is consistent with the
// line, and nothing composed can turn into two relay lines.

#include "fuzzsupport.h"

#include "relay/amsg.h"

namespace {

void checkParsed(const AMsg &m)
{
    FUZZ_CHECK(!m.line.contains(u'\n') && !m.line.contains(u'\r'));
    FUZZ_CHECK(m.fromName == (m.fromCh.isEmpty() ? m.fromNode : m.fromNode + u'.' + m.fromCh));
    FUZZ_CHECK(m.toName == (m.toCh.isEmpty() ? m.toNode : m.toNode + u'.' + m.toCh));
    FUZZ_CHECK(m.id == MsgId::NotInTable);
    FUZZ_CHECK(m.params.isEmpty() ? m.firstParam.isEmpty() : m.firstParam == m.params.first());
    if (!m.valid) {
        FUZZ_CHECK(m.type == AMsgType::None);
        return;
    }
    FUZZ_CHECK(m.type != AMsgType::None);
    FUZZ_CHECK(!m.body.isEmpty());
    const qsizetype gt = m.fromTo.indexOf(u'>');
    FUZZ_CHECK(gt >= 0);
    FUZZ_CHECK(m.from == m.fromTo.left(gt) && m.to == m.fromTo.mid(gt + 1));
    FUZZ_CHECK(m.line.endsWith(m.body));
}

void checkComposed(const QString &from, const QString &to, const QString &body)
{
    const QString text = composeText(from, to, body);
    FUZZ_CHECK(!text.contains(u'\n') && !text.contains(u'\r'));
    const QByteArray line = composeLine(from, to, body);
    FUZZ_CHECK(line.endsWith('\n') && line.count('\n') == 1 && !line.contains('\r'));
    const QByteArray encoded = encodeLine(text);
    FUZZ_CHECK(encoded.endsWith('\n') && encoded.count('\n') == 1);
    FUZZ_CHECK(AMsg(QString::fromLatin1(line)).line == QString::fromLatin1(line.chopped(1)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (FuzzSupport::quietQt(), true);
    Q_UNUSED(quiet);

    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const QString line = QString::fromUtf8(bytes);
    checkParsed(AMsg(line));
    // A received stream is cut at LF; each piece is a line of its own.
    for (const QByteArray &piece : bytes.split('\n'))
        checkParsed(AMsg(QString::fromUtf8(piece)));

    // The fuzzed text in every place of an outgoing line.
    checkComposed(QStringLiteral("Belvin"), QStringLiteral("Kandor"), line);
    checkComposed(line, QStringLiteral("Kandor"), QStringLiteral("Start"));
    checkComposed(joinNodeName(QStringLiteral("Belvin"), line), line, line);
    return 0;
}
