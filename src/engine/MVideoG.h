// OpenGL video surface: three single-channel textures (Y, U, V) converted to RGB in the
// fragment shader; the GPU does the scaling.
#pragma once

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>

#include "engine/MVideo.h"

class MVideoG : public QOpenGLWidget, public MVideo, protected QOpenGLFunctions
{
    Q_OBJECT
public:
    explicit MVideoG(QWidget *parent = nullptr);
    ~MVideoG() override;

    void setGeometry(const QPoint &position, const QSize &size) override;
    void setVideoSize(int width, int height) override;
    void setFrame(AVFrame *newFrame) override;
    QWidget *widget() override { return this; }

    static const char *vertexShader();
    static QString fragmentShader();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    void upload(int plane, GLuint texture, int width, int height);

    QOpenGLShaderProgram m_program;
    GLuint m_textures[3] = {0, 0, 0}; // Y, U, V; valid while the context lives
    QSize m_sizes[3];                  // each texture's storage, kept while the picture size stays
};
