pw_test(labeler_test labeler/labeler_test.cpp LIBS PNG::PNG)
add_dependencies(labeler_test labeler)
pw_test(label_files_test labeler/label_files_test.cpp)
add_dependencies(label_files_test labeler)
