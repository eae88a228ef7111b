#pragma once

#include <QWidget>

namespace pellora {

class ColoredLabel;

// One figure under a caption. A value too wide for the tile is first drawn smaller, down to
// 0.8 of its size, and only then cut with an ellipsis, always on one line.
class MetricTile : public QWidget {
    Q_OBJECT

public:
    MetricTile(const QString &title, const QString &value, QWidget *parent = nullptr);

    void setValue(const QString &value);
    QString title() const;
    QString value() const;
    // The value as drawn at the tile's current width: its pixel size and its (possibly cut) text.
    int valuePixelSize() const;
    QString shownValue() const;

    static constexpr int valueSize = 18;
    static constexpr double smallestScale = 0.8;

private:
    class ValueLabel;

    ColoredLabel *m_title;
    ValueLabel *m_value;
};

} // namespace pellora
