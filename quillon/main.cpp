// Quillon: the commissioning workbench for the motion cards, their rings and
// slaves, the second cards and the digital-I/O cards.
#include <QApplication>

#include "shell/main_window.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quillon");
    QApplication::setOrganizationName("Quillon");
    shell::MainWindow w;
    w.show();
    return QApplication::exec();
}
