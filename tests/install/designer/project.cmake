# A Qt program outside the project with a form drawn in Designer: built with
# uic against an installed qvuteis, and loading the same form at run time
# through the installed Designer plug-in (the install test copies this file
# to CMakeLists.txt beside main.cpp and form.ui).
cmake_minimum_required(VERSION 3.25)
project(qvform LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_AUTOUIC ON)
find_package(qvuteis 1.0 REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Widgets UiTools)
add_executable(qvform main.cpp form.ui)
target_link_libraries(qvform PRIVATE qvuteis::qvuteis Qt6::UiTools)
