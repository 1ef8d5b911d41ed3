#include <QApplication>

#include "app/Startup.h"

int main(int argc, char **argv)
{
    Startup::beforeApplication();
    QApplication app(argc, argv);
    Startup::prepare(app);
    Startup::Session session;
    if (!Startup::start(session))
        return session.exitCode;
    return app.exec();
}
