#include "settings/MetricTile.h"

#include "picker/PickerStyle.h"
#include "settings/SettingsStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>

namespace pellora {

// Draws its text in the largest size from 18 down to 0.8 of it that fits, then cut.
class MetricTile::ValueLabel : public QWidget {
public:
    explicit ValueLabel(QWidget *parent)
        : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(fontAt(valueSize)).height());
    }

    void setText(const QString &text)
    {
        m_text = text;
        setAccessibleName(text);
        update();
    }
    const QString &text() const { return m_text; }

    QFont fontAt(int pixelSize) const
    {
        return settingsFonts::sized(font(), pixelSize, QFont::DemiBold);
    }
    int fittingSize() const
    {
        const int smallest = qCeil(valueSize * smallestScale);
        for (int size = valueSize; size > smallest; --size) {
            if (QFontMetrics(fontAt(size)).horizontalAdvance(m_text) <= width())
                return size;
        }
        return smallest;
    }
    QString shownText() const
    {
        return QFontMetrics(fontAt(fittingSize())).elidedText(m_text, Qt::ElideRight, width());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(fontAt(fittingSize()));
        painter.setPen(AppPalette::primaryText(colorSchemeOf(this)));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
    }
    QSize sizeHint() const override
    {
        return {QFontMetrics(fontAt(valueSize)).horizontalAdvance(m_text), height()};
    }
    QSize minimumSizeHint() const override { return {0, height()}; }

private:
    QString m_text;
};

MetricTile::MetricTile(const QString &title, const QString &value, QWidget *parent)
    : QWidget(parent)
    , m_title(new ColoredLabel(title, this))
    , m_value(new ValueLabel(this))
{
    m_title->setFont(settingsFonts::caption(font()));
    m_title->setColor(&AppPalette::secondaryText());
    m_title->setObjectName(QStringLiteral("metricTitle"));
    m_value->setObjectName(QStringLiteral("metricValue"));
    m_value->setText(value);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(3);
    layout->setContentsMargins(2, 7, 2, 7);
    layout->addWidget(m_title);
    layout->addWidget(m_value);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MetricTile::setValue(const QString &value)
{
    m_value->setText(value);
}

QString MetricTile::title() const
{
    return m_title->text();
}

QString MetricTile::value() const
{
    return m_value->text();
}

int MetricTile::valuePixelSize() const
{
    return m_value->fittingSize();
}

QString MetricTile::shownValue() const
{
    return m_value->shownText();
}

} // namespace pellora
