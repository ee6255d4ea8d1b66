// inventor_peer.cpp: reads a VRML 1.0 or Inventor file with Coin, an
// independent reader of both, and prints the strings a writer quotes: the
// name of every WWWAnchor and the file name of every Texture2, in the
// order of the scene, each between brackets on a line of its own. With
// --coord-index first, prints instead the coordIndex values of every
// IndexedFaceSet, a line for each. Exits 1 when Coin reports a read error,
// 2 when the file cannot be opened.
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTexture2.h>
#include <Inventor/nodes/SoWWWAnchor.h>

#include <cstdio>
#include <cstring>

namespace
{

int read_errors = 0;

void count_error(const SoError *error, void *)
{
    read_errors++;
    fprintf(stderr, "%s\n", error->getDebugString().getString());
}

} // namespace

int main(int argc, char **argv)
{
    SoDB::init();
    SoReadError::setHandlerCallback(count_error, nullptr);
    const bool coord_index = argc == 3 && std::strcmp(argv[1], "--coord-index") == 0;
    SoInput input;
    if (argc != 2 + coord_index || !input.openFile(argv[argc - 1]))
        return 2;
    SoSeparator *root = SoDB::readAll(&input);
    if (!root || read_errors)
        return 1;
    root->ref();
    SoSearchAction search;
    search.setInterest(SoSearchAction::ALL);
    search.setType(SoNode::getClassTypeId());
    search.apply(root);
    const SoPathList &paths = search.getPaths();
    for (int i = 0; i < paths.getLength(); i++) {
        SoNode *node = paths[i]->getTail();
        if (coord_index) {
            if (node->isOfType(SoIndexedFaceSet::getClassTypeId())) {
                const SoMFInt32 &indices = static_cast<SoIndexedFaceSet *>(node)->coordIndex;
                for (int k = 0; k < indices.getNum(); k++)
                    printf("%s%d", k ? " " : "", (int)indices[k]);
                printf("\n");
            }
        } else if (node->isOfType(SoWWWAnchor::getClassTypeId()))
            printf("[%s]\n", static_cast<SoWWWAnchor *>(node)->name.getValue().getString());
        else if (node->isOfType(SoTexture2::getClassTypeId()))
            printf("[%s]\n", static_cast<SoTexture2 *>(node)->filename.getValue().getString());
    }
    root->unref();
    return 0;
}
