/*
 * Writes a finished simulated scan as a text file: a commented header with the settings, then one
 * row per energy with a synthetic absorption curve around the edge. The requested name is cut down
 * to a bare file name and numbered until an unused one is found. Failures come back as a text, and
 * the path is set only on success.
 */
#include "kandor-sim/simdatafile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cmath>

namespace {
// Indexed by the edge number, so 0 is K and 3 is L3.
const char *const edgeLabels[] = {"K", "L1", "L2", "L3"};
// Enough numbered tries for any rehearsal; beyond that something is wrong with the folder.
constexpr int maxNumberedTries = 10000;

QString tr(const char *text)
{
    return QCoreApplication::translate("SimDataFile", text);
}
} // namespace

// Drops any folder part so that the file goes into the data folder: "C:\scans\cu.dat" becomes
// "cu.dat". Without a separator, cut is -1 and the whole name is kept.
QString SimDataFile::baseName(const QString &given)
{
    // Names from a Windows side may use backslashes.
    const qsizetype cut = qMax(given.lastIndexOf(u'/'), given.lastIndexOf(u'\\'));
    QString name = given.mid(cut + 1).trimmed();
    name.remove(QChar(0));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("kandor-%1.dat")
                   .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd-hhmmss")));
    return name;
}

// The number goes before the last extension: "cu.dat" with 2 gives "cu_2.dat". A leading dot is
// not taken for an extension, so ".dat" gives ".dat_2".
QString SimDataFile::numberedName(const QString &name, int n)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return QStringLiteral("%1_%2").arg(name).arg(n);
    return QStringLiteral("%1_%2%3").arg(name.left(dot)).arg(n).arg(name.mid(dot));
}

double SimDataFile::mu(double e, double e0)
{
    constexpr double width = 1.5; // eV, edge broadening
    const double step = 0.5 + std::atan((e - e0) / width) / M_PI;
    double fine = 0;
    // Below the edge the square root would have a negative argument, so the ripple is left at 0
    // there. Exactly at the edge the step is 0.5 and the result 0.3 + 0.6 = 0.9.
    if (e > e0) {
        const double k = std::sqrt(0.2625 * (e - e0)); // 1/Angstrom
        fine = 0.15 * std::sin(2 * k * 2.5) * std::exp(-0.02 * k * k) / (1 + k);
    }
    return 0.3 + 1.2 * step * (1 + fine);
}

bool SimDataFile::write(const QString &dir, const SimMeasurement &m, QString &path, QString &error)
{
    const QString base = baseName(m.givenName);
    QFile file;
    for (int n = 0; n < maxNumberedTries; ++n) {
        file.setFileName(QDir(dir).filePath(n == 0 ? base : numberedName(base, n)));
        // NewOnly: the check and the creation are one step, so nothing is ever overwritten.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text))
            break;
        // An existing file means the name is taken and the next number is tried. If there is none,
        // creation failed for another reason that a new number would not cure.
        if (!file.exists()) {
            error = tr("Can't create data file [%1]: %2").arg(file.fileName(), file.errorString());
            return false;
        }
    }
    if (!file.isOpen()) {
        error = tr("No free data file name for [%1] in [%2]").arg(base, dir);
        return false;
    }

    QTextStream out(&file);
    out << "# Kandor-sim simulated XAFS data\n";
    out << "# Date: " << QDateTime::currentDateTime().toString(Qt::ISODate) << '\n';
    out << "# File name given: " << m.givenName << '\n';
    out << "# Element: " << (m.symbol.isEmpty() ? QStringLiteral("?") : m.symbol) << " (Z "
        << m.atom << ")  Edge: " << (m.edge >= 0 && m.edge < 4 ? edgeLabels[m.edge] : "?")
        << "  Edge energy (eV): " << m.edgeEv << '\n';
    out << "# Comment: " << m.comment << '\n';
    out << "# Mode: " << (m.quick ? "Quick" : "Step") << "  MeasMode: " << m.measMode
        << "  Blocks: "
        << (m.measType >= 0 ? QStringLiteral("standard type %1").arg(m.measType)
                            : QStringLiteral("user defined"))
        << '\n';
    for (int i = 0; i < m.blocks.size(); ++i) {
        const SimBlock &b = m.blocks.at(i);
        out << "# Block " << i << ": " << b.startEv << " .. " << b.endEv << " eV, " << b.points
            << " points, " << b.time << (m.quick ? " s\n" : " s/point\n");
    }
    QStringList times;
    for (double t : m.times)
        times << QString::number(t);
    out << "# Times: " << times.join(u' ') << '\n';
    if (m.quick)
        out << "# Quick time (s): " << m.quickTime << '\n';
    out << "# Dark time (s): " << m.darkTime << "  Dark mode: " << m.darkMode << '\n';
    out << "# Energy(eV)\tI0\tI\tmu\n";

    auto row = [&](double e) {
        const double i0 = 1.0e6 * (1 + 0.02 * std::sin(e / 37.0));
        const double u = mu(e, m.edgeEv);
        out << QString::number(e, 'f', 3) << '\t' << QString::number(i0, 'f', 1) << '\t'
            << QString::number(i0 * std::exp(-u), 'f', 1) << '\t' << QString::number(u, 'f', 6)
            << '\n';
    };
    for (const SimBlock &b : m.blocks) {
        // Each block leaves out its end, so adjoining blocks don't write the shared energy twice:
        // -40 to 50 in 90 points stops at 49. The final end is added once after the loop.
        const int n = qMax(1, b.points);
        for (int k = 0; k < n; ++k)
            row(b.startEv + (b.endEv - b.startEv) * k / n);
    }
    if (!m.blocks.isEmpty())
        row(m.blocks.last().endEv);

    // Text is buffered twice, in the stream and in the file; flushing both brings out a late error
    // such as a full disk before success is reported.
    out.flush();
    if (out.status() != QTextStream::Ok || !file.flush()) {
        error = tr("Can't write data file [%1]: %2").arg(file.fileName(), file.errorString());
        file.close();
        return false;
    }
    file.close();
    path = file.fileName();
    return true;
}
