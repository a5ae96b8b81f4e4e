# DPF's DGL with NanoVG on OpenGL, from Debian's dpf-source, as one static
# library for the plugins' windows. DPF's own sources are compiled as DPF
# ships them (their warnings are DPF's, not ours); Linux links X11 and GL,
# Windows GDI and opengl32. Nothing optional is picked up from what happens
# to be installed.
set(dgl "${DPF_ROOT_DIR}/dgl/src")
add_library(ritornel_dgl STATIC
  ${dgl}/Application.cpp ${dgl}/ApplicationPrivateData.cpp ${dgl}/Color.cpp ${dgl}/EventHandlers.cpp
  ${dgl}/Geometry.cpp ${dgl}/ImageBase.cpp ${dgl}/ImageBaseWidgets.cpp ${dgl}/Resources.cpp ${dgl}/SubWidget.cpp
  ${dgl}/SubWidgetPrivateData.cpp ${dgl}/TopLevelWidget.cpp ${dgl}/TopLevelWidgetPrivateData.cpp ${dgl}/Widget.cpp
  ${dgl}/WidgetPrivateData.cpp ${dgl}/Window.cpp ${dgl}/WindowPrivateData.cpp ${dgl}/OpenGL.cpp ${dgl}/NanoVG.cpp
  ${dgl}/pugl.cpp)
target_compile_definitions(ritornel_dgl PUBLIC DGL_OPENGL HAVE_OPENGL HAVE_DGL)
target_include_directories(ritornel_dgl SYSTEM PUBLIC "${DPF_ROOT_DIR}/dgl" "${DPF_ROOT_DIR}/distrho"
  "${DPF_ROOT_DIR}/dgl/src/pugl-upstream/include")
target_compile_options(ritornel_dgl PRIVATE -w)
set_target_properties(ritornel_dgl PROPERTIES POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
if(WIN32)
  target_link_libraries(ritornel_dgl PUBLIC opengl32 gdi32 comdlg32)
else()
  set(OpenGL_GL_PREFERENCE LEGACY)
  find_package(OpenGL REQUIRED)
  find_package(X11 REQUIRED)
  target_compile_definitions(ritornel_dgl PUBLIC HAVE_X11)
  target_include_directories(ritornel_dgl SYSTEM PUBLIC ${X11_INCLUDE_DIR} ${OPENGL_INCLUDE_DIR})
  target_link_libraries(ritornel_dgl PUBLIC ${X11_X11_LIB} ${OPENGL_gl_LIBRARY})
endif()
