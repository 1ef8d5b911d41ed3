/*
 * Shows YUV pictures with OpenGL. A picture given to setFrame is held and a repaint requested; Qt
 * later calls paintGL, which loads the three planes into textures and draws one rectangle through
 * the shader program. Program and textures come from initializeGL, which Qt runs before the first
 * paint. Plane i, texture unit i and sampler i belong together, so their order must change in
 * step.
 */
#include "engine/MVideoG.h"

#include "engine/PlaybackStats.h"

#include <QOpenGLContext>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {
// The attribute pointers keep the addresses of both arrays, not copies, so the arrays must still
// exist at every draw.
const GLfloat vertices[] = {-1, -1, 1, -1, -1, 1, 1, 1};
// The first row of each plane goes to the top of the picture.
const GLfloat texCoords[] = {0, 1, 1, 1, 0, 0, 1, 0};
const char *const samplers[] = {"tY", "tU", "tV"};
} // namespace

MVideoG::MVideoG(QWidget *parent) : QOpenGLWidget(parent)
{
    // Qt need not erase the background first, because paintGL either covers the view or clears it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

MVideoG::~MVideoG()
{
    // Textures belong to this widget's context; free them while it is still current.
    if (context() && m_textures[0]) {
        makeCurrent();
        glDeleteTextures(3, m_textures);
        doneCurrent();
    }
}

const char *MVideoG::vertexShader()
{
    return "attribute vec4 vIn;attribute vec2 tIn;varying vec2 tOut;void main(void) {gl_Position = vIn;tOut = tIn;}";
}

QString MVideoG::fragmentShader()
{
    // mat3 takes its values column by column: red is 1.2 y + 1.6 v, green 1.2 y - 0.4 u - 0.8 v,
    // blue 1.2 y + 2 u. Samples of 0.5 in all three planes give y = 0.43 and u = v = 0, a grey of
    // 0.516.
    return QStringLiteral(
               "%1varying vec2 tOut;uniform sampler2D tY;uniform sampler2D tU;uniform sampler2D tV;"
               "void main(void) {vec3 yuv; vec3 rgb;yuv.x = texture2D(tY, tOut).r - 0.07;"
               "yuv.y = texture2D(tU, tOut).r - 0.5;yuv.z = texture2D(tV, tOut).r - 0.5;"
               "rgb = mat3(1.2,\t\t\t1.2,\t\t\t1.2,0,\t\t\t\t-0.40,\t\t2.00,1.6,\t\t\t-0.80,\t\t0) * yuv;"
               "gl_FragColor = vec4(rgb, 1);}")
        .arg(QString());
}

void MVideoG::setGeometry(const QPoint &position, const QSize &size)
{
    QOpenGLWidget::setGeometry(QRect(position, size));
}

void MVideoG::setVideoSize(int width, int height)
{
    setVisible(width > 0);
    if (width != 0) {
        hold(nullptr);
        videoWidth = width;
        videoHeight = height;
    }
}

void MVideoG::setFrame(AVFrame *newFrame)
{
    if (newFrame)
        PlaybackStats::pictureReceived();
    hold(newFrame);
    // This only schedules a paint, so several frames may arrive before one is drawn and more can
    // be counted as received than as painted.
    update();
}

void MVideoG::initializeGL()
{
    initializeOpenGLFunctions();

    m_program.addShaderFromSourceCode(QOpenGLShader::Vertex, vertexShader());
    m_program.addShaderFromSourceCode(QOpenGLShader::Fragment, fragmentShader());
    // Locations take effect at the next link, so they are bound before it; 0 and 1 are the numbers
    // the attribute pointers use.
    m_program.bindAttributeLocation("vIn", 0);
    m_program.bindAttributeLocation("tIn", 1);
    m_program.link();
    m_program.bind();

    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);

    glGenTextures(3, m_textures);
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, m_textures[i]);
        // No mipmaps are loaded, and the default minifying filter would need them to sample the
        // texture at all.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_program.setUniformValue(samplers[i], i);
    }
    glClearColor(0, 0, 0, 0);
}

void MVideoG::resizeGL(int w, int h)
{
    glViewport(0, 0, w, h == 0 ? 1 : h);
}

void MVideoG::upload(int plane, GLuint texture, int width, int height)
{
    glActiveTexture(GL_TEXTURE0 + plane);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows start at any byte: line sizes need not be multiples of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows may be padded: a plane 960 wide with a line size of 1024 has 64 bytes skipped after
    // each row.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, frame->linesize[plane]);
    // Storage is allocated only when the plane's size changes; a default QSize matches no picture,
    // so the first upload allocates.
    if (m_sizes[plane] != QSize(width, height)) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, width, height, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                     frame->data[plane]);
        m_sizes[plane] = QSize(width, height);
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_LUMINANCE, GL_UNSIGNED_BYTE, frame->data[plane]);
    }
    // Back to the default, so that other uploads in this context do not inherit this row length.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void MVideoG::paintGL()
{
    // Only planar 4:2:0 with 8-bit samples; anything else is not read. The quad covers the
    // whole view, so only an empty view is cleared (and no depth is kept: one quad).
    if (!frame || !frame->data[0] || !frame->data[1] || !frame->data[2]
        || (frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_YUVJ420P)) {
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }

    // QOpenGLWidget may have touched the state between frames; bind ours again.
    m_program.bind();
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);

    upload(0, m_textures[0], frame->width, frame->height);
    upload(1, m_textures[1], frame->width / 2, frame->height / 2);
    upload(2, m_textures[2], frame->width / 2, frame->height / 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    PlaybackStats::picturePainted();
}
