# A program outside the project, built against an installed qvuteis (the
# install test copies this file to CMakeLists.txt beside main.cpp).
cmake_minimum_required(VERSION 3.25)
project(qvconsumer LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(qvuteis 1.0 REQUIRED)
add_executable(qvconsumer main.cpp)
target_link_libraries(qvconsumer PRIVATE qvuteis::qvuteis)
