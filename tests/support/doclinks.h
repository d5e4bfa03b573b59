/*
 * Gathers the Markdown files, strips code from their text, and looks up each remaining relative
 * link from the folder of the file that holds it. Results follow the sorted file order and name
 * files relative to root, except that a file that can't be opened is reported by its path as found
 * plus the error text. Through checked a caller learns which targets were looked up, broken ones
 * included.
 */
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

// Every relative link and picture of README.md and of the Markdown files under docs/ below
// root, that names no existing file: "docs/guide.md: screenshots/x.png". Web addresses, mail
// and in-page anchors are not followed; text inside ``` blocks and `code` is not a link.
inline QStringList brokenDocLinks(const QString &root, QStringList *checked = nullptr)
{
    QStringList files;
    if (QFileInfo::exists(root + QStringLiteral("/README.md")))
        files << root + QStringLiteral("/README.md");
    QDirIterator it(root + QStringLiteral("/docs"), {QStringLiteral("*.md")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();

    // The lazy .*? ends at the first closing fence, so links between two code blocks survive.
    static const QRegularExpression fence(QStringLiteral("^```.*?^```"),
                                          QRegularExpression::MultilineOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression inlineCode(QStringLiteral("`[^`\n]*`"));
    // Captures up to whitespace, ")" or ">", so [a](x.png "Title") gives x.png.
    static const QRegularExpression link(QStringLiteral("\\[[^\\]]*\\]\\(\\s*<?([^)\\s>]+)>?"));
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));

    QStringList broken;
    for (const QString &path : std::as_const(files)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            broken << path + QStringLiteral(": ") + file.errorString();
            continue;
        }
        QString text = QString::fromUtf8(file.readAll());
        // Fences go first: inlineCode would eat two of the three backticks and leave no fence to
        // find.
        text.replace(fence, QString());
        text.replace(inlineCode, QString());
        const QDir here = QFileInfo(path).dir();
        const QString shown = QDir(root).relativeFilePath(path);
        for (auto m = link.globalMatch(text); m.hasNext();) {
            QString target = m.next().captured(1);
            if (target.startsWith(u'#') || scheme.match(target).hasMatch())
                continue;
            // "guide.md#setup" is looked up as "guide.md"; whether the heading exists is not
            // checked.
            target = target.section(u'#', 0, 0);
            if (checked)
                *checked << shown + QStringLiteral(": ") + target;
            // "my%20file.png" on disk is "my file.png". A link to a folder counts as broken.
            if (!QFileInfo(here.filePath(QUrl::fromPercentEncoding(target.toUtf8()))).isFile())
                broken << shown + QStringLiteral(": ") + target;
        }
    }
    return broken;
}
