// vidmill-render-icon SVG OUTDIR SIZE...: draws the SVG as OUTDIR/SIZE/vidmill.png for
// each size (the desktop icon theme's fixed-size icons).
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// Stops at the first failure with exit code 1; sizes already written stay on disk.
int main(int argc, char** argv) {
    // Has to be set before the application object, which picks its platform then; offscreen lets
    // the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Counted after QGuiApplication has taken its own options out of the arguments.
    if (argc < 4) {
        std::fprintf(stderr, "usage: vidmill-render-icon SVG OUTDIR SIZE...\n");
        return 1;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "vidmill-render-icon: cannot read %s\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        // Text that is no number gives 0, hence a null image that cannot be saved, and the run
        // ends there.
        const int size = QByteArray(argv[i]).toInt();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        const QString folder = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/') + QString::number(size);
        if (!QDir().mkpath(folder) || !image.save(folder + QStringLiteral("/vidmill.png"))) {
            std::fprintf(stderr, "vidmill-render-icon: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
