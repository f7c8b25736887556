#pragma once
// The progress window of a fetch of many pages (a whole list, a report of a long range): a bar,
// the rows received so far and "انصراف". It stays out of the way like the please-wait window,
// and while a page's request is in flight it is the one place that takes the user's input, so
// that the cancel button works between and during requests; the fetch stops before its next
// request.
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace Quillon {

class PagingProgress : public QWidget {
    Q_OBJECT
public:
    explicit PagingProgress(const QString& title, QWidget* over = nullptr);
    ~PagingProgress() override;

    // Shows the rows so far (out of `total` when the service counted them) and lets the window
    // paint; returns false once the user has cancelled.
    bool update(qint64 rows, std::optional<qint64> total);
    bool cancelled() const { return m_cancelled; }

    QProgressBar* bar() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_cancelled = false;
};

} // namespace Quillon
