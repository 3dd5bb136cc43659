// Renders SVG files to PNG files of a given pixel size.
// Usage: svg_render <in.svg> <out.png> <width> <height> [<in.svg> <out.png> <width> <height> ...]
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Text in the artwork needs the font database, which needs a GUI application; no display is used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() % 4 != 0) {
        std::fprintf(stderr, "usage: svg_render <in.svg> <out.png> <width> <height> ...\n");
        return 2;
    }
    for (qsizetype i = 0; i < args.size(); i += 4) {
        const QString in = args[i];
        const QString out = args[i + 1];
        bool ok_w = false;
        bool ok_h = false;
        const int width = args[i + 2].toInt(&ok_w);
        const int height = args[i + 3].toInt(&ok_h);
        if (!ok_w || !ok_h || width <= 0 || height <= 0) {
            std::fprintf(stderr, "svg_render: bad size for %s\n", qPrintable(in));
            return 2;
        }
        QSvgRenderer renderer(in);
        if (!renderer.isValid()) {
            std::fprintf(stderr, "svg_render: cannot read %s\n", qPrintable(in));
            return 1;
        }
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                   QPainter::SmoothPixmapTransform);
            renderer.render(&painter, QRectF(0, 0, width, height));
        }
        QDir().mkpath(QFileInfo(out).absolutePath());
        if (!image.save(out, "PNG")) {
            std::fprintf(stderr, "svg_render: cannot write %s\n", qPrintable(out));
            return 1;
        }
    }
    return 0;
}
