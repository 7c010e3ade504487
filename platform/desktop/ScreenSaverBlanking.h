// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop/ScreenBlanking.h"

#include <QDBusConnection>
#include <QSet>
#include <QString>

class QDBusMessage;
class QDBusServiceWatcher;

namespace platform {

// The screen saver's word on the session bus: ActiveChanged of
// org.freedesktop.ScreenSaver (KDE Plasma and others) or of
// org.gnome.ScreenSaver (GNOME), sent as the screen blanks or locks and as
// it comes back. The screen counts as blanked from an ActiveChanged(true)
// until the same sender says false or leaves the bus: a screen saver that
// ends while active must not leave the window unpainted for good. Nothing
// is asked at the start, so until told the screen counts as seen.
class ScreenSaverBlanking : public ScreenBlanking {
    Q_OBJECT
public:
    explicit ScreenSaverBlanking(QObject *parent = nullptr);

    // Listens on bus (the session bus); false when it is not connected or
    // refuses the subscriptions.
    bool listen(const QDBusConnection &bus);

    bool isBlanked() const override { return !m_blankedBy.isEmpty(); }

private Q_SLOTS:
    void activeChanged(bool active, const QDBusMessage &message);

private:
    void askWhetherStillThere(const QString &sender);
    void senderLeft(const QString &sender);
    void setBlankedBy(const QSet<QString> &senders);

    QDBusServiceWatcher *m_senderWatch = nullptr;
    // The senders whose last word was that the screen is blanked.
    QSet<QString> m_blankedBy;
};

} // namespace platform
