#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>
#include <utility>

// Places its items top to bottom at their size hints and starts a new column to the right when the
// next item would run past the bottom. Its size hint is that of one single column.
class QVFlowLayout : public QLayout
{
    Q_OBJECT

public:
    explicit QVFlowLayout(QWidget *parent = nullptr, int margin = -1, int h_spacing = -1, int v_spacing = -1);
    ~QVFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

    int horizontalSpacing() const;
    int verticalSpacing() const;

    // The measuring pass (`test_only` with an empty rectangle) or the column pass.
    std::pair<int, int> doLayout(const QRect &rect, bool test_only) const;

private:
    int smartSpacing(QStyle::PixelMetric pm) const;

    QList<QLayoutItem *> item_list_;
    int h_space_;
    int v_space_;
};
