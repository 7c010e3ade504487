// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QTest>

// Checks that a dialog is a fixed one: a title bar with a close button (which
// does what Esc does), nothing to minimise or maximise it, and back on the
// screen at once when a window manager minimises or maximises it all the
// same. Use QVERIFY(!QTest::currentTestFailed()) after it.
inline void verifyFixedDialog(QDialog &dialog) {
    const Qt::WindowFlags flags = dialog.windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (const Qt::WindowState state : {Qt::WindowMinimized, Qt::WindowMaximized}) {
        dialog.setWindowState(state);
        QTRY_COMPARE(dialog.windowState(), Qt::WindowNoState);
        QVERIFY(dialog.isVisible());
    }
}
