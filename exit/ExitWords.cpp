// SPDX-License-Identifier: GPL-3.0-or-later
#include "exit/ExitWords.h"

#include "core/NumberText.h"

namespace ExitWords {

namespace {

// One row of a lookup table from an exit mode to fixed text; lookUp returns the text of the first
// row whose mode matches.
struct Word {
    ExitMode mode;
    const char *word;
};

// Wording for the log; it may change without breaking scripts.
const Word logWords[] = {{ExitMode::ShutDown, "power off"},
                         {ExitMode::Restart, "reboot"},
                         {ExitMode::Pretend, "pretend (test mode)"},
                         {ExitMode::Suspend, "suspend"},
                         {ExitMode::Hibernate, "hibernate"}};

// Fixed for scripts: never reworded.
const Word scriptWords[] = {{ExitMode::ShutDown, "shutdown"},
                            {ExitMode::Restart, "restart"},
                            {ExitMode::Pretend, "test"},
                            {ExitMode::Suspend, "suspend"},
                            {ExitMode::Hibernate, "hibernate"}};
// Holds the same words as logWords, in a table of its own, so editing one table leaves the other
// alone.
const Word scriptCountdownWords[] = {{ExitMode::ShutDown, "power off"},
                                     {ExitMode::Restart, "reboot"},
                                     {ExitMode::Pretend, "pretend (test mode)"},
                                     {ExitMode::Suspend, "suspend"},
                                     {ExitMode::Hibernate, "hibernate"}};

// The array size is deduced from the table, so each table is walked whole without a separate
// count.
template <std::size_t count>
std::optional<QString> lookUp(const Word (&words)[count], const ExitWay &way) {
    // An empty mode compares unequal to every row's mode, so it falls through to nullopt, like a
    // mode that no row names.
    const std::optional<ExitMode> mode = way.mode();
    for (const Word &word : words) {
        if (mode == word.mode) {
            return QLatin1String(word.word);
        }
    }
    return std::nullopt;
}

// Carries the raw number, e.g. a howToExit() of 7 gives "invalid mode 7".
QString invalidMode(const ExitWay &way) {
    return QStringLiteral("invalid mode %1").arg(NumberText::plainNumber(way.howToExit()));
}

} // namespace

QString forLog(const ExitWay &way) {
    return lookUp(logWords, way).value_or(invalidMode(way));
}

QString forScripts(const ExitWay &way) {
    // The scripts' fallback is the bare word "invalid", with no number.
    return lookUp(scriptWords, way).value_or(QStringLiteral("invalid"));
}

QString countdownForScripts(const ExitWay &way) {
    return lookUp(scriptCountdownWords, way).value_or(invalidMode(way));
}

} // namespace ExitWords
