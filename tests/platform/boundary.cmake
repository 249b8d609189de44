# No system, Linux or SDL header and no environment read in the programs outside platform/.
add_test(NAME boundary_test
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/platform/boundary_test.sh ${CMAKE_SOURCE_DIR})
