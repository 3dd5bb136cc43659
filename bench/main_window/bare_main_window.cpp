// The baseline: a bare QMainWindow program shown on screen.
#include "startup_probe.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1200, 800);
    window.show();
    return report_when_shown(window);
}
