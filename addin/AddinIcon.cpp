// SPDX-License-Identifier: GPL-3.0-or-later
#include "addin/AddinIcon.h"

#include "addin/AddinLog.h"
#include "addin/MessageAddin.h"
#include "platform/files/FileStore.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>

#include <algorithm>

namespace {

// Icon files are small; anything larger is not read into memory at all.
constexpr qint64 maxIconFileBytes = 16 * 1024 * 1024;

} // namespace

AddinIcon::AddinIcon(const platform::FileStore &files) : m_files(files) {
}

// The file store opens nothing but a regular file and never waits for one: a
// FIFO under the icon's name would otherwise hold the start-up for good.
QIcon AddinIcon::decode(const platform::FilePath &path, QString &whyNot) const {
    const platform::FileStore::ReadResult file = m_files.read(path, maxIconFileBytes);
    if (file.status != platform::FileStore::ReadStatus::Read) {
        whyNot = file.reason;
        return {};
    }
    QBuffer buffer;
    buffer.setData(file.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QIcon icon;
    const int imageCount = std::max(1, reader.imageCount());
    for (int index = 0; index < imageCount; ++index) {
        if (index > 0 && !reader.jumpToImage(index)) {
            break;
        }
        const QImage image = reader.read();
        if (!image.isNull()) {
            icon.addPixmap(QPixmap::fromImage(image));
        }
    }
    if (icon.isNull()) {
        whyNot = reader.errorString();
    }
    return icon;
}

// The user who put the file there learns why it does not show.
QIcon AddinIcon::load(const SettingsHome &home) const {
    const platform::FilePath path = MessageAddin::addinIconPath(home);
    if (path.isEmpty()) {
        return {};
    }
    QString whyNot;
    const QIcon icon = decode(path, whyNot);
    if (icon.isNull()) {
        qCWarning(addinLog,
                  "zelk: %s is not a picture Zelk can read (%s); keeping the built-in icon",
                  qUtf8Printable(path.toString()), qUtf8Printable(whyNot));
    }
    return icon;
}
