// A view hosted alone in a shown top-level widget, for the desktop tests.
#pragma once

#include "platform/qt/QtViewHost.h"

#include <QSize>
#include <QWidget>

#include <memory>

namespace test {

template <class View>
struct CHostedView {
    explicit CHostedView(QSize size = QSize(200, 100))
    {
        top.resize(size);
        host = std::make_unique<qx::qt::CQtViewHost>(view, &top);
        view.AttachHost(host.get());
        host->Widget()->setGeometry(QRect(QPoint(0, 0), size));
        top.show();
    }
    ~CHostedView()
    {
        view.AttachHost(nullptr);
        host->Detach();
    }
    QWidget top;
    View view;
    std::unique_ptr<qx::qt::CQtViewHost> host;
};

}  // namespace test
