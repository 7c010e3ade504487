// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop/DesktopNotice.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <utility>

// A desktop notice that only writes down what it is asked to show, and lets
// a test pick its action.
class FakeDesktopNotice : public platform::DesktopNotice {
public:
    QList<Content> shown;
    QStringList updates;
    int withdrawn = 0;
    std::function<void()> action;

    void show(const Content &content, std::function<void()> onAction) override {
        shown << content;
        action = std::move(onAction);
    }
    void update(const QString &text) override { updates << text; }
    void withdraw() override {
        ++withdrawn;
        action = nullptr;
    }
};
