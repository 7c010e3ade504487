// SPDX-License-Identifier: GPL-3.0-or-later
// Any message file: loading it and applying every window's texts must neither
// crash nor hang, and every message arrives within the 255-byte limit.
#include "FuzzTempDir.h"
#include "addin/CaptionTarget.h"
#include "addin/MessageAddin.h"
#include "platform/files/LocalFileStore.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

class CheckingTarget : public CaptionTarget {
public:
    void applyCaption(int, const QString &text) override {
        if (text.toUtf8().size() > 255)
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzTempDir::writeFile(QStringLiteral("zelkmsg.ini"),
                           QByteArray(reinterpret_cast<const char *>(data), size));
    platform::LocalFileStore files;
    MessageAddin addin(files);
    addin.InitMessages(QString(FuzzTempDir::path() + QLatin1Char('/')));
    if (!addin.msgFileLoaded())
        std::abort();

    CheckingTarget target;
    for (int id = 0; id <= 5; ++id)
        addin.ApplyMessages(id, target);
    return 0;
}
