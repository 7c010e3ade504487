// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/JapaneseGothic.h"

namespace JapaneseGothic {

// Qt tries the families in this order, so the face the windows were laid out for comes first.
QStringList families() {
    return {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
            QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")};
}

QFont font(QFont base, double pointSize) {
    // Only families and size change; the rest of base, such as weight, stays.
    base.setFamilies(families());
    base.setPointSizeF(pointSize);
    return base;
}

} // namespace JapaneseGothic
